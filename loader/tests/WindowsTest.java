package com.lullwatch.natives;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.Charset;
import java.nio.file.Path;
import java.util.Collections;
import java.util.List;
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

    /** Two JVMs on an empty folder at once, round after round: both load one copy and make a real call. */
    @Test
    void twoJvmsAtOnceOnAnEmptyFolder() throws Exception {
        List<String> printed = Racer.race(5, 2, Collections.<String>emptyList(), Fixture.folder("race"), null);
        assertEquals(10, printed.size());
    }
}
