package com.lullwatch.natives;

import java.io.File;
import java.io.IOException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.atomic.AtomicInteger;

/** What the loader's tests make: classifier folders, loaders of other platforms, the plugin's class loader. */
final class Fixture {
    /** This machine's JVM as a row of the table, and its file, for the tests that load a real library. */
    static final String HOST_ROW = "linux\tamd64\tlinux-x64\tnatives-linux-x64\n";
    static final String HOST_FOLDER = "linux-x64";
    private static final AtomicInteger COUNTER = new AtomicInteger();

    private Fixture() {
    }

    /**
     * A fresh empty folder under the JVM's temporary folder, named for the
     * process, the time and a counter (Wine gives its processes' ids again
     * from run to run); no SecureRandom.
     */
    static Path folder(String name) throws IOException {
        Path path = new File(System.getProperty("java.io.tmpdir"), "loader-test-" + ProcessHandle.current().pid()
            + "-" + System.currentTimeMillis() + "-" + COUNTER.incrementAndGet()).toPath().resolve(name);
        Files.createDirectories(path);
        return path;
    }

    static String sha256(byte[] bytes) {
        try {
            return Loader.hex(MessageDigest.getInstance("SHA-256").digest(bytes));
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException(e);
        }
    }

    /** The shipped classifier jar (dist/maven's) that the property loader.test.jar.classifier names. */
    static ClassLoader shipped(String classifier) throws IOException {
        return new URLClassLoader(new URL[] {new File(System.getProperty("loader.test.jar." + classifier)).toURI().toURL()},
            null);
    }

    /**
     * A folder laid out as a classifier jar is: com/lullwatch/natives/folder/file
     * and file.sha256 beside it, which says sha256 (that of bytes when null).
     * The tests take it where no shipped jar can serve: a platform that has
     * none (this machine's, linux-x64, whose gsmbridge they really load), a
     * file that does not match its .sha256, and the folder checks on Mac
     * platforms, which need a file and no particular one.
     */
    static ClassLoader classifier(Path root, String folder, String file, byte[] bytes, String sha256)
        throws IOException {
        Path dir = root.resolve(Loader.RESOURCES + folder);
        Files.createDirectories(dir);
        Files.write(dir.resolve(file), bytes);
        String hex = sha256 != null ? sha256 : sha256(bytes);
        Files.write(dir.resolve(file + ".sha256"), (hex + "  " + file + "\n").getBytes(StandardCharsets.US_ASCII));
        return new URLClassLoader(new URL[] {root.toUri().toURL()}, null);
    }

    /** The JVM's properties with these changed (name, value, ...; a null value removes it). */
    static Properties properties(String... pairs) {
        Properties properties = new Properties();
        properties.putAll(System.getProperties());
        properties.remove(Loader.PATH_PROPERTY);
        properties.remove(Loader.EXTRACT_PROPERTY);
        for (int i = 0; i < pairs.length; i += 2) {
            if (pairs[i + 1] == null) {
                properties.remove(pairs[i]);
            } else {
                properties.setProperty(pairs[i], pairs[i + 1]);
            }
        }
        return properties;
    }

    /** A loader with the shipped table and files, on a JVM with these properties. */
    static Loader loader(Properties system, Map<String, String> env, ClassLoader resources) {
        return new Loader(system, env, Loader.ownTable(), Loader.ownNatives(), resources);
    }

    /** A loader that also knows this machine's JVM, its one file taken from resources. */
    static Loader hostLoader(Properties system, ClassLoader resources, String file) {
        Properties natives = Loader.ownNatives();
        natives.setProperty(HOST_FOLDER, file);
        return new Loader(system, System.getenv(), Loader.ownTable() + HOST_ROW, natives, resources);
    }

    /** The built library of this machine's JVM, as dist/ holds it. */
    static Path hostLibrary(String library) {
        return new File(System.getProperty("loader.test.dist"), System.mapLibraryName(library)).toPath();
    }

    /** A classifier folder of this machine's JVM holding the built library. */
    static ClassLoader hostClassifier(Path root, String library) throws IOException {
        Path built = hostLibrary(library);
        return classifier(root, HOST_FOLDER, built.getFileName().toString(), Files.readAllBytes(built), null);
    }

    /**
     * A plugin's class loader: it defines the declarations of the host jar
     * itself (nothing of them comes from the class path), and finds a
     * library's file through library -> path, so that their own
     * System.loadLibrary binds the file to it.
     */
    static ClassLoader plugin(java.util.function.Function<String, String> library) {
        URL host = com.lullwatch.AudioCodec.class.getProtectionDomain().getCodeSource().getLocation();
        return new URLClassLoader(new URL[] {host}, ClassLoader.getPlatformClassLoader()) {
            @Override
            protected String findLibrary(String name) {
                return library == null ? null : library.apply(name);
            }
        };
    }

    /** One frame of speech through gsmbridge as the class of that loader declares it: the samples decoded. */
    static int gsmRoundTrip(ClassLoader loader) throws ReflectiveOperationException {
        Class<?> codec = Class.forName("com.lullwatch.AudioCodec", true, loader);
        short[] samples = new short[160];
        for (int i = 0; i < samples.length; i++) {
            samples[i] = (short) (8000 * Math.sin(i / 5.0));
        }
        byte[] frame = new byte[33];
        codec.getMethod("open").invoke(null);
        try {
            codec.getMethod("encode", short[].class, int.class, byte[].class, int.class)
                .invoke(null, samples, 0, frame, samples.length);
            return (Integer) codec.getMethod("decode", byte[].class, short[].class, int.class)
                .invoke(null, frame, new short[160], frame.length);
        } finally {
            codec.getMethod("close").invoke(null);
        }
    }

    /** The class path of the tests (JUnit's own loader), for a JVM started from them. */
    static String classPath() {
        StringBuilder path = new StringBuilder();
        for (URL url : ((URLClassLoader) Fixture.class.getClassLoader()).getURLs()) {
            try {
                path.append(path.length() == 0 ? "" : File.pathSeparator).append(new File(url.toURI()));
            } catch (java.net.URISyntaxException e) {
                throw new IllegalStateException(e);
            }
        }
        return path.toString();
    }
}
