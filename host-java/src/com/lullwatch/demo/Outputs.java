package com.lullwatch.demo;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.LinkedHashMap;
import java.util.Map;

/**
 * A run's output files, each written beside its place (".NAME.part" in the same folder) and all renamed into
 * place together once every one is whole: a run that fails leaves the files of an earlier run as they were.
 */
final class Outputs implements AutoCloseable {
    private final Map<Path, Path> parts = new LinkedHashMap<>();

    /** The file written beside `path` until commit. */
    static Path partOf(Path path) {
        return path.resolveSibling("." + path.getFileName() + ".part");
    }

    void write(Path path, byte[] bytes) throws IOException {
        Path part = partOf(path);
        try {
            Files.write(part, bytes);
        } catch (IOException e) {
            // A file cut short is ours to remove; whatever else stands at that name is not.
            if (Files.isRegularFile(part, LinkOption.NOFOLLOW_LINKS)) delete(part);
            throw e;
        }
        parts.put(path, part);
    }

    /** Renames every file written into its place, in the order written. */
    void commit() throws IOException {
        for (var it = parts.entrySet().iterator(); it.hasNext(); ) {
            Map.Entry<Path, Path> e = it.next();
            Files.move(e.getValue(), e.getKey(), StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
            it.remove();
        }
    }

    /** Removes what was written and not renamed into place. */
    @Override
    public void close() {
        parts.values().forEach(Outputs::delete);
    }

    private static void delete(Path part) {
        try {
            Files.deleteIfExists(part);
        } catch (IOException ignored) {
            // the run is already reporting the failure that left it
        }
    }
}
