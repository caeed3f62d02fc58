package com.lullwatch.natives;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.FileInputStream;
import java.io.InputStream;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** The loader as shipped, on a Windows JVM, with this JVM's classifier jar on the class path. */
class WindowsTest {
    private static final String[] LIBRARIES = {"gsmbridge", "standbyprobe", "volumebridge", "framepainter"};

    /** Natives.load takes every library of the JVM's classifier from the jar. */
    @Test
    void loadsEveryLibrary() throws Exception {
        Path folder = Fixture.folder("natives");
        System.setProperty(Loader.EXTRACT_PROPERTY, folder.toString());
        for (String library : LIBRARIES) {
            Natives.load(library);
            assertTrue(Natives.path(library).startsWith(folder.toString()), Natives.path(library));
        }
    }

    /**
     * A folder named in letters beyond ASCII, as a user's can be: where the
     * JVM's code page has the letters, gsmbridge and standbyprobe load from
     * it and make a real call (bound to a plugin's class loader through the
     * path); where it has not, the JVM cannot load from there, and the
     * error says so and how to choose another folder.
     */
    @ParameterizedTest
    @ValueSource(strings = {"J\u00fcrgen", "J\u00fcrgen-\u65e5\u672c"})
    void nonAsciiFolder(String name) throws Exception {
        Path folder = Fixture.folder(name);
        Loader loader = Fixture.loader(Fixture.properties(Loader.EXTRACT_PROPERTY, folder.toString()),
            System.getenv(), WindowsTest.class.getClassLoader());
        if (!Charset.forName(System.getProperty("sun.jnu.encoding")).newEncoder().canEncode(name)) {
            UnsatisfiedLinkError error = assertThrows(UnsatisfiedLinkError.class, () -> loader.path("gsmbridge"));
            assertTrue(error.getMessage().contains("cannot load from " + folder), error.getMessage());
            assertTrue(error.getMessage().contains("-D" + Loader.EXTRACT_PROPERTY + "="), error.getMessage());
            return;
        }
        ClassLoader plugin = Fixture.plugin(loader::path);
        assertEquals(160, Fixture.gsmRoundTrip(plugin));
        Class.forName("com.lullwatch.windows.WindowsSlumbercall", true, plugin)
            .getMethod("nativeIsWindowsAoAcDevice").invoke(null);
        assertTrue(loader.path("gsmbridge").startsWith(folder.toString()), loader.path("gsmbridge"));
    }

    /**
     * A file that does not match where the loader would put its own, and
     * that Windows will not let it replace (another process has it open), is
     * passed over: the next folder takes the library.
     */
    @Test
    void lockedFileThatDoesNotMatchIsPassedOver() throws Exception {
        Path local = Fixture.folder("local");
        Path tmp = Fixture.folder("tmp");
        Map<String, String> env = new HashMap<>(System.getenv());
        env.put("LOCALAPPDATA", local.toString());
        Loader loader = Fixture.loader(Fixture.properties("java.io.tmpdir", tmp.toString()), env,
            WindowsTest.class.getClassLoader());
        String sha256;
        try (InputStream in = WindowsTest.class.getClassLoader()
                .getResourceAsStream(Loader.RESOURCES + "windows-x64/volumebridge.dll.sha256")) {
            sha256 = new String(in.readAllBytes(), StandardCharsets.US_ASCII).substring(0, Loader.CONTENT_DIGITS);
        }
        Path planted = local.resolve("lullwatch").resolve("natives").resolve(loader.version()).resolve(sha256)
            .resolve("volumebridge.dll");
        Files.createDirectories(planted.getParent());
        Files.write(planted, new byte[] {'M', 'Z'});
        // java.io opens a file without FILE_SHARE_DELETE: nothing can be renamed over it while it is open.
        try (FileInputStream held = new FileInputStream(planted.toFile())) {
            String path = loader.path("volumebridge");
            assertTrue(path.startsWith(tmp.toString()), path);
            assertEquals(2, Files.size(planted));
        }
    }

    /**
     * The loader's jar and the classifier jar on the module path: the
     * loader, module com.lullwatch.natives, finds the files in the other
     * module and loads them, granted native access; on JDK 24 and later with
     * every other native access denied.
     */
    @Test
    void onTheModulePath() throws Exception {
        List<String> modules = new ArrayList<>();
        List<String> classPath = new ArrayList<>();
        for (String jar : Fixture.classPath().split(File.pathSeparator)) {
            boolean module = jar.endsWith("lullwatch-natives-loader.jar") || jar.endsWith("natives-windows-x64.jar");
            (module ? modules : classPath).add(jar);
        }
        List<String> command = new ArrayList<>(Arrays.asList(
            Paths.get(System.getProperty("java.home"), "bin", "java").toString(),
            "--module-path", String.join(File.pathSeparator, modules), "--add-modules", "ALL-MODULE-PATH",
            "--enable-native-access=com.lullwatch.natives"));
        if (Runtime.version().feature() >= 24) {
            command.add("--illegal-native-access=deny");
        }
        command.addAll(Arrays.asList("-D" + Loader.EXTRACT_PROPERTY + "=" + Fixture.folder("modules"),
            "-cp", String.join(File.pathSeparator, classPath), "com.lullwatch.modulepath.ModulePathMain",
            "volumebridge", "framepainter"));
        Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertEquals(0, process.waitFor(), out);
        assertTrue(out.contains("module com.lullwatch.natives"), out);
        assertFalse(out.contains("WARNING"), out);
    }

    /** Two JVMs on an empty folder at once, round after round: both load one copy and make a real call. */
    @Test
    void twoJvmsAtOnceOnAnEmptyFolder() throws Exception {
        List<String> printed = Racer.race(5, 2, Collections.<String>emptyList(), Fixture.folder("race"), null);
        assertEquals(10, printed.size());
    }
}
