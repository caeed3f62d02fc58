package com.lullwatch.natives;

import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Collections;
import org.junit.jupiter.api.Test;

/**
 * A folder on a file system mounted noexec (loader.test.noexec, made by
 * noexec_test.sh): the file can be written there but not run.
 */
class NoexecTest {
    private static final Path NOEXEC = Paths.get(System.getProperty("loader.test.noexec"));

    /** The user's folder on it is passed over for the temporary one. */
    @Test
    void fallsBackFromANoexecFolder() throws Exception {
        ClassLoader jar = Fixture.classifier(Fixture.folder("jar"), "macos-arm64", "libframelayer.dylib",
            "a dylib".getBytes(StandardCharsets.US_ASCII), null);
        Path home = Files.createDirectories(NOEXEC.resolve("home"));
        Path tmp = Fixture.folder("tmp");
        String path = Fixture.loader(Fixture.properties("os.name", "Mac OS X", "os.arch", "aarch64",
            "user.home", home.toString(), "java.io.tmpdir", tmp.toString()), Collections.emptyMap(), jar)
            .path("framelayer");
        assertTrue(path.startsWith(tmp.toString()), path);
    }

    /** A real load from it fails, and the error names the folder and says why. */
    @Test
    void saysWhyANoexecFolderWillNotDo() throws Exception {
        Path extract = Files.createDirectories(NOEXEC.resolve("extract"));
        Loader loader = Fixture.hostLoader(Fixture.properties(Loader.EXTRACT_PROPERTY, extract.toString()),
            Fixture.hostClassifier(Fixture.folder("jar"), "gsmbridge"),
            Fixture.hostLibrary("gsmbridge").getFileName().toString());
        UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> loader.load("gsmbridge"));
        assertTrue(error.getMessage().contains(extract + ": "), error.getMessage());
        assertTrue(error.getMessage().contains("noexec"), error.getMessage());
    }
}
