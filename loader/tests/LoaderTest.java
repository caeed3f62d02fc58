package com.lullwatch.natives;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The loader on this machine's JVM: other platforms by their properties, real loads through a row of its own. */
class LoaderTest {
    private static final ClassLoader NO_CLASSIFIER = new java.net.URLClassLoader(new java.net.URL[0], null);

    private static Loader on(String osName, String osArch, Map<String, String> env, ClassLoader resources,
        String... properties) {
        String[] pairs = Stream.concat(Stream.of("os.name", osName, "os.arch", osArch), Arrays.stream(properties))
            .toArray(String[]::new);
        return Fixture.loader(Fixture.properties(pairs), env, resources);
    }

    private static String shortSha(byte[] bytes) {
        return Fixture.sha256(bytes).substring(0, Loader.CONTENT_DIGITS);
    }

    /** The JVM's os.name and os.arch pick the row; an empty classifier: none fits. */
    @ParameterizedTest
    @CsvSource({
        "Windows 10, x86, natives-windows-x86",
        "Windows Server 2022, amd64, natives-windows-x64",
        "Windows 11, aarch64, natives-windows-arm64",
        "Mac OS X, x86_64, natives-macos-x64",
        "Mac OS X, aarch64, natives-macos-arm64",
        "Windows 10, x86_64, ''",
        "Windows 10, arm, ''",
        "Mac OS X, ppc, ''",
        "Linux, amd64, ''",
    })
    void platforms(String osName, String osArch, String classifier) {
        Loader loader = on(osName, osArch, Collections.emptyMap(), NO_CLASSIFIER);
        if (!classifier.isEmpty()) {
            assertEquals(classifier, loader.platform().classifier);
            return;
        }
        assertNull(loader.platform());
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> loader.load("gsmbridge"));
        for (String word : new String[] {"os.name=" + osName, "os.arch=" + osArch, "-Dlullwatch.natives.path="}) {
            assertTrue(error.getMessage().contains(word), error.getMessage());
        }
    }

    /** A library that the JVM's classifier lacks: the error says which classifiers have it, if any. */
    @ParameterizedTest
    @CsvSource({
        "Windows 10, amd64, framelayer, 'framelayer is built for natives-macos-x64, natives-macos-arm64 only'",
        "Mac OS X, aarch64, gsmbridge, 'gsmbridge is built for natives-windows-x86, natives-windows-x64, natives-windows-arm64 only'",
        "Windows 10, amd64, gsmbrige, 'no classifier carries gsmbrige'",
    })
    void notBuiltForThisJvm(String osName, String osArch, String library, String says) {
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class,
            () -> on(osName, osArch, Collections.emptyMap(), NO_CLASSIFIER).path(library));
        for (String word : new String[] {says, "os.name=" + osName, "os.arch=" + osArch, "-Dlullwatch.natives.path="}) {
            assertTrue(error.getMessage().contains(word), error.getMessage());
        }
    }

    /**
     * Each shipped Mac classifier jar's file lands where the loader puts it:
     * version, content, name; nothing is loaded.
     */
    @ParameterizedTest
    @CsvSource({"x86_64, macos-x64, natives-macos-x64", "aarch64, macos-arm64, natives-macos-arm64"})
    void macFileIsExtracted(String osArch, String folder, String classifier) throws Exception {
        ClassLoader jar = Fixture.shipped(classifier);
        byte[] bytes;
        try (java.io.InputStream in = jar.getResourceAsStream(Loader.RESOURCES + folder + "/libframelayer.dylib")) {
            bytes = in.readAllBytes();
        }
        Path extract = Fixture.folder("extract");
        Loader loader = on("Mac OS X", osArch, Collections.emptyMap(), jar, Loader.EXTRACT_PROPERTY, extract.toString());
        Path expected = extract.resolve(loader.version()).resolve(shortSha(bytes)).resolve("libframelayer.dylib");
        assertEquals(expected.toString(), loader.path("framelayer"));
        assertArrayEquals(bytes, Files.readAllBytes(expected));
        assertEquals("rwx------", PosixFilePermissions.toString(Files.getPosixFilePermissions(expected.getParent())));
    }

    /** The folders tried, in order: the property alone; else the user's own, then the temporary folder. */
    @Test
    void candidates() {
        Map<String, String> env = new HashMap<>();
        env.put("LOCALAPPDATA", "/users/j/AppData/Local");
        String[] user = {"user.name", "j", "user.home", "/users/j", "java.io.tmpdir", "/tmp"};
        Path tmp = Paths.get("/tmp/lullwatch-natives-j");
        Loader windows = on("Windows 10", "amd64", env, NO_CLASSIFIER, user);
        assertEquals(Arrays.asList(Paths.get("/users/j/AppData/Local/lullwatch/natives"), tmp),
            windows.candidates(windows.platform()));
        Loader mac = on("Mac OS X", "aarch64", env, NO_CLASSIFIER, user);
        assertEquals(Arrays.asList(Paths.get("/users/j/Library/Caches/lullwatch/natives"), tmp),
            mac.candidates(mac.platform()));
        String[] chosen = Stream.concat(Arrays.stream(user), Stream.of(Loader.EXTRACT_PROPERTY, "/chosen"))
            .toArray(String[]::new);
        Loader property = on("Mac OS X", "aarch64", env, NO_CLASSIFIER, chosen);
        assertEquals(Collections.singletonList(Paths.get("/chosen")), property.candidates(property.platform()));
    }

    /**
     * A user folder that cannot be made falls back to the temporary one; when
     * none will do, the error names every folder and why.
     */
    @Test
    void fallsBackAndNamesEveryFolder() throws Exception {
        byte[] bytes = "a dylib".getBytes(StandardCharsets.US_ASCII);
        ClassLoader jar = Fixture.classifier(Fixture.folder("jar"), "macos-arm64", "libframelayer.dylib", bytes, null);
        Path home = Fixture.folder("home");
        Files.write(home.resolve("Library"), new byte[0]);
        Path tmp = Fixture.folder("tmp");
        String user = System.getProperty("user.name");
        String[] where = {"user.home", home.toString(), "java.io.tmpdir", tmp.toString()};
        String path = on("Mac OS X", "aarch64", Collections.emptyMap(), jar, where).path("framelayer");
        assertTrue(path.startsWith(tmp.resolve("lullwatch-natives-" + user).toString()), path);

        Path shared = Fixture.folder("shared");
        Path open = Files.createDirectory(shared.resolve("lullwatch-natives-" + user));
        Files.setPosixFilePermissions(open, PosixFilePermissions.fromString("rwxrwxrwx"));
        where[3] = shared.toString();
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class,
            () -> on("Mac OS X", "aarch64", Collections.emptyMap(), jar, where).path("framelayer"));
        for (String word : new String[] {home.resolve("Library/Caches/lullwatch/natives") + ": ",
                                         open + ": ", "-Dlullwatch.natives.extract="}) {
            assertTrue(error.getMessage().contains(word), error.getMessage());
        }
    }

    /** A folder on the way that is not the user's alone is refused, whoever made it. */
    @ParameterizedTest
    @CsvSource({
        "base, rwxrwxrwx, , can be written by others",
        "version, rwxrwx---, , can be written by others",
        "base, rwx------, nobody, belongs to nobody",
        "content, rwx------, nobody, belongs to nobody",
    })
    void refusesAFolderNotTheUsersAlone(String level, String permissions, String owner, String says)
        throws Exception {
        assumeTrue(owner == null || System.getProperty("user.name").equals("root"), "only root gives a folder away");
        byte[] bytes = "a dylib".getBytes(StandardCharsets.US_ASCII);
        ClassLoader jar = Fixture.classifier(Fixture.folder("jar"), "macos-x64", "libframelayer.dylib", bytes, null);
        Path base = Fixture.folder("extract");
        Path version = base.resolve(Fixture.loader(System.getProperties(), Collections.emptyMap(), jar).version());
        Path folder = level.equals("base") ? base : level.equals("version") ? version : version.resolve(shortSha(bytes));
        Files.createDirectories(folder);
        Files.setPosixFilePermissions(folder, PosixFilePermissions.fromString(permissions));
        if (owner != null) {
            Files.setOwner(folder, folder.getFileSystem().getUserPrincipalLookupService().lookupPrincipalByName(owner));
        }
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> on("Mac OS X", "x86_64",
            Collections.emptyMap(), jar, Loader.EXTRACT_PROPERTY, base.toString()).path("framelayer"));
        assertTrue(error.getMessage().contains(folder + " " + says), error.getMessage());
    }

    /** A jar whose file does not match its .sha256 is refused, and leaves nothing behind. */
    @Test
    void refusesAFileThatDoesNotMatchItsSha256() throws Exception {
        Path extract = Fixture.folder("extract");
        ClassLoader jar = Fixture.classifier(Fixture.folder("jar"), "macos-x64", "libframelayer.dylib",
            "altered".getBytes(StandardCharsets.US_ASCII), Fixture.sha256("built".getBytes(StandardCharsets.US_ASCII)));
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class,
            () -> on("Mac OS X", "x86_64", Collections.emptyMap(), jar, Loader.EXTRACT_PROPERTY, extract.toString())
                .path("framelayer"));
        assertTrue(error.getMessage().contains("does not match"), error.getMessage());
        try (Stream<Path> files = Files.walk(extract)) {
            assertEquals(Collections.emptyList(), files.filter(Files::isRegularFile).collect(Collectors.toList()));
        }
    }

    /** A file planted or cut short where the loader puts its own is replaced, never loaded. */
    @ParameterizedTest
    @CsvSource({"planted", "truncated", "empty"})
    void plantedOrTruncatedFileIsNeverLoaded(String kind) throws Exception {
        byte[] built = Files.readAllBytes(Fixture.hostLibrary("gsmbridge"));
        byte[] there = kind.equals("planted") ? new byte[built.length]
            : Arrays.copyOf(built, kind.equals("truncated") ? built.length / 2 : 0);
        Path extract = Fixture.folder("extract");
        Loader loader = Fixture.hostLoader(Fixture.properties(Loader.EXTRACT_PROPERTY, extract.toString()),
            Fixture.hostClassifier(Fixture.folder("jar"), "gsmbridge"), Fixture.hostLibrary("gsmbridge")
                .getFileName().toString());
        Path target = extract.resolve(loader.version()).resolve(shortSha(built))
            .resolve(Fixture.hostLibrary("gsmbridge").getFileName());
        Files.createDirectories(target.getParent());
        Files.write(target, there);
        // System.load would fail on the planted bytes: a load that passes loaded the built file.
        assertEquals(target.toString(), loader.load("gsmbridge"));
        assertArrayEquals(built, Files.readAllBytes(target));
    }

    /** lullwatch.natives.path: the application's own folder, nothing extracted; a missing file is named. */
    @Test
    void ownFolderIsLoadedAsItIs() throws Exception {
        Path extract = Fixture.folder("extract");
        Path own = Fixture.hostLibrary("gsmbridge").getParent();
        Loader loader = Fixture.loader(Fixture.properties(Loader.PATH_PROPERTY, own.toString(),
            Loader.EXTRACT_PROPERTY, extract.toString()), System.getenv(), NO_CLASSIFIER);
        assertEquals(Fixture.hostLibrary("gsmbridge").toAbsolutePath().toString(), loader.load("gsmbridge"));
        try (Stream<Path> files = Files.list(extract)) {
            assertEquals(0, files.count());
        }
        Path empty = Fixture.folder("empty");
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class,
            () -> Fixture.loader(Fixture.properties(Loader.PATH_PROPERTY, empty.toString()), System.getenv(),
                NO_CLASSIFIER).load("standbyprobe"));
        assertTrue(error.getMessage().contains(empty.resolve(System.mapLibraryName("standbyprobe")) + " is missing"),
            error.getMessage());
    }

    /** JVMs that start at once on an empty folder all load one copy and make a real call, round after round. */
    @Test
    void jvmsAtOnceOnAnEmptyFolder() throws Exception {
        Path jar = Fixture.folder("jar");
        Fixture.hostClassifier(jar, "gsmbridge");
        List<String> printed = Racer.race(5, 3,
            Collections.singletonList("-Dloader.test.dist=" + System.getProperty("loader.test.dist")),
            Fixture.folder("extract"), jar.toString());
        assertEquals(15, printed.size());
    }

    /**
     * A library binds to the class loader of the class that loads it: a
     * plugin's declarations bind through Natives.path and a load of their
     * own; the file Natives.load loaded serves no other class loader.
     */
    @Test
    void pluginBindsThroughPath() throws Exception {
        String file = Fixture.hostLibrary("gsmbridge").getFileName().toString();
        Loader forPlugin = Fixture.hostLoader(Fixture.properties(Loader.EXTRACT_PROPERTY,
            Fixture.folder("plugin").toString()), Fixture.hostClassifier(Fixture.folder("jar"), "gsmbridge"), file);
        assertEquals(160, Fixture.gsmRoundTrip(Fixture.plugin(forPlugin::path)));

        Loader own = Fixture.hostLoader(Fixture.properties(Loader.EXTRACT_PROPERTY,
            Fixture.folder("own").toString()), Fixture.hostClassifier(Fixture.folder("jar"), "gsmbridge"), file);
        String loaded = own.load("gsmbridge");
        Throwable error = assertThrows(Throwable.class, () -> Fixture.gsmRoundTrip(Fixture.plugin(name -> loaded)));
        while (!(error instanceof UnsatisfiedLinkError) && error.getCause() != null) {
            error = error.getCause();
        }
        assertTrue(error.getMessage().contains("already loaded in another classloader"), error.toString());
    }
}
