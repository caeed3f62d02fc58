package com.lullwatch.natives;

/**
 * Loads the lullwatch native libraries for the running JVM.
 *
 * <p>The platform is the JVM's own ({@code os.name}, {@code os.arch}), never
 * the CPU's. Unless {@code -Dlullwatch.natives.path=<folder>} names a folder
 * of the application's own holding the files, the file is taken from the
 * platform's classifier jar on the class path (or module path), checked
 * against the SHA-256 beside it, and extracted once per content to a folder
 * of the current user ({@code -Dlullwatch.natives.extract=<folder>} chooses
 * it), where it is checked again before every load.
 *
 * <p>Every method is safe to call from many threads and more than once: a
 * library is looked for and loaded once per class loader of this class.
 */
public final class Natives {
    private static Loader loader;

    private Natives() {
    }

    /**
     * Finds, checks and loads a library: {@code "gsmbridge"},
     * {@code "volumebridge"}, {@code "framepainter"}, {@code "framelayer"} or
     * {@code "standbyprobe"}. The library binds to the class loader of this
     * class; a class loaded by another loader (a plugin's) binds it with
     * {@code System.load(Natives.path(library))} from its own code.
     *
     * @param library the library's name, as {@code System.loadLibrary} takes it
     * @throws UnsatisfiedLinkError when no file of it fits this JVM, none
     *     matches its SHA-256, or no folder would take and load it; the
     *     message says what was tried and how to point the loader at files
     *     of one's own
     */
    public static void load(String library) {
        loader().load(library);
    }

    /**
     * Finds and checks a library as {@link #load} does, and returns the
     * absolute path of the checked file without loading it, for a caller
     * that must call {@code System.load} itself so that the library binds to
     * its own class loader.
     *
     * @param library the library's name, as {@code System.loadLibrary} takes it
     * @return the absolute path of the file to load
     * @throws UnsatisfiedLinkError as {@link #load} does
     */
    public static String path(String library) {
        return loader().path(library);
    }

    private static synchronized Loader loader() {
        if (loader == null) {
            loader = Loader.fromSystem();
        }
        return loader;
    }
}
