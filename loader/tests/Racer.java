package com.lullwatch.natives;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;

/**
 * One of the JVMs that start at once on one folder: it waits for the go
 * file, then takes gsmbridge's file through the loader, binds it and makes a
 * real call, and prints the file's path.
 *   Racer GO-FILE                 the JVM's own platform, through Natives
 *   Racer GO-FILE CLASSIFIER-DIR  this machine's row, the file from that folder
 */
public final class Racer {
    private Racer() {
    }

    public static void main(String[] args) throws Exception {
        Path go = Paths.get(args[0]);
        Loader loader = args.length > 1
            ? Fixture.hostLoader(System.getProperties(), new java.net.URLClassLoader(
                new java.net.URL[] {Paths.get(args[1]).toUri().toURL()}, null),
                Fixture.hostLibrary("gsmbridge").getFileName().toString())
            : null;
        Files.createFile(Paths.get(go + ".ready-" + ProcessHandle.current().pid()));
        while (!Files.exists(go)) {
            Thread.onSpinWait();
        }
        String path = loader != null ? loader.path("gsmbridge") : Natives.path("gsmbridge");
        int decoded = Fixture.gsmRoundTrip(Fixture.plugin(name -> path));
        System.out.println("loaded " + path + " decoded " + decoded);
    }

    /**
     * Starts jvms JVMs on an empty folder at once (java, then these JVM
     * arguments), rounds times; each must load. Returns what they printed.
     */
    static List<String> race(int rounds, int jvms, List<String> jvmArgs, Path extract, String classifierDir)
        throws IOException, InterruptedException {
        List<String> printed = new ArrayList<>();
        String java = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        for (int round = 0; round < rounds; round++) {
            Path folder = extract.resolve("round-" + round);
            Path go = extract.resolve("go-" + round);
            List<Process> started = new ArrayList<>();
            for (int i = 0; i < jvms; i++) {
                List<String> command = new ArrayList<>();
                command.add(java);
                command.addAll(jvmArgs);
                command.add("-D" + Loader.EXTRACT_PROPERTY + "=" + folder);
                command.add("-cp");
                command.add(Fixture.classPath());
                command.add(Racer.class.getName());
                command.add(go.toString());
                if (classifierDir != null) {
                    command.add(classifierDir);
                }
                started.add(new ProcessBuilder(command).redirectErrorStream(true).start());
            }
            // Each says when it is ready, so that they take the folder within microseconds of each other.
            long deadline = System.nanoTime() + 300_000_000_000L;
            while (ready(extract, go) < jvms) {
                if (System.nanoTime() > deadline || started.stream().anyMatch(p -> !p.isAlive())) {
                    break;
                }
                Thread.sleep(10);
            }
            Files.createFile(go);
            for (Process process : started) {
                String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
                int status = process.waitFor();
                if (status != 0 || !out.contains("decoded 160")) {
                    throw new AssertionError("round " + round + ": a JVM ended with " + status + ":\n" + out);
                }
                printed.add(out.trim());
            }
            try (Stream<Path> files = Files.walk(folder)) {
                List<String> left = files.filter(Files::isRegularFile).map(Path::toString).collect(Collectors.toList());
                if (left.size() != 1) {
                    throw new AssertionError("round " + round + ": one file should be left, not " + left);
                }
            }
        }
        return printed;
    }

    private static long ready(Path extract, Path go) throws IOException {
        try (Stream<Path> files = Files.list(extract)) {
            return files.filter(f -> f.getFileName().toString().startsWith(go.getFileName() + ".ready-")).count();
        }
    }
}
