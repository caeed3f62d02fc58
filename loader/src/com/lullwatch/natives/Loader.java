package com.lullwatch.natives;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.StringReader;
import java.net.URL;
import java.nio.channels.Channels;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.FileAttribute;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.EnumSet;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Properties;
import java.util.concurrent.atomic.AtomicLong;

/**
 * What {@link Natives} does, for one set of the JVM's properties, so that the
 * tests can give it the properties of another platform.
 */
final class Loader {
    static final String PATH_PROPERTY = "lullwatch.natives.path";
    static final String EXTRACT_PROPERTY = "lullwatch.natives.extract";
    /** Where the files of a folder are in the classifier jars: here/&lt;folder&gt;/&lt;file&gt;. */
    static final String RESOURCES = "com/lullwatch/natives/";
    /** Hex digits of the SHA-256 that name a file's content folder: enough to tell builds apart. */
    static final int CONTENT_DIGITS = 16;
    private static final AtomicLong TEMP_COUNTER = new AtomicLong();
    /** rwx------: the folders the loader makes and the files it writes. */
    private static final FileAttribute<?> OWNER_ONLY = PosixFilePermissions.asFileAttribute(EnumSet.of(
        PosixFilePermission.OWNER_READ, PosixFilePermission.OWNER_WRITE, PosixFilePermission.OWNER_EXECUTE));

    /** A row of platforms.tsv. */
    static final class Platform {
        final String os;
        final String arch;
        final String folder;
        final String classifier;

        Platform(String os, String arch, String folder, String classifier) {
            this.os = os;
            this.arch = arch;
            this.folder = folder;
            this.classifier = classifier;
        }
    }

    private final String osName;
    private final String osArch;
    private final Properties system;
    private final Map<String, String> env;
    private final List<Platform> table;
    private final Properties natives;
    private final ClassLoader resources;
    private final Map<String, String> loaded = new HashMap<>();
    private final Map<String, String> checked = new HashMap<>();

    Loader(Properties system, Map<String, String> env, String table, Properties natives, ClassLoader resources) {
        this.system = system;
        this.osName = system.getProperty("os.name", "");
        this.osArch = system.getProperty("os.arch", "");
        this.env = env;
        this.table = parseTable(table);
        this.natives = natives;
        this.resources = resources;
    }

    static Loader fromSystem() {
        ClassLoader own = Loader.class.getClassLoader();
        return new Loader(System.getProperties(), System.getenv(), ownTable(), ownNatives(),
            own != null ? own : ClassLoader.getSystemClassLoader());
    }

    /** platforms.tsv as this jar carries it. */
    static String ownTable() {
        return new String(ownResource("platforms.tsv"), StandardCharsets.UTF_8);
    }

    /** natives.properties as this jar carries it: the version, and each folder's files. */
    static Properties ownNatives() {
        Properties properties = new Properties();
        try {
            properties.load(new StringReader(new String(ownResource("natives.properties"), StandardCharsets.UTF_8)));
        } catch (IOException e) {
            throw new IllegalStateException(e);
        }
        return properties;
    }

    private static byte[] ownResource(String name) {
        try (InputStream in = Loader.class.getResourceAsStream(name)) {
            if (in == null) {
                throw new IllegalStateException("the lullwatch natives loader's jar lacks " + RESOURCES + name);
            }
            return readAll(in);
        } catch (IOException e) {
            throw new IllegalStateException("cannot read " + RESOURCES + name + ": " + e, e);
        }
    }

    private static List<Platform> parseTable(String text) {
        List<Platform> rows = new ArrayList<>();
        String[] lines = text.split("\n");
        for (int i = 1; i < lines.length; i++) {
            String[] fields = lines[i].trim().split("\t");
            if (fields.length == 4) {
                rows.add(new Platform(fields[0], fields[1], fields[2], fields[3]));
            }
        }
        return rows;
    }

    /** The table's word for an os.name: windows, macos, or the name itself in lower case. */
    static String osKey(String osName) {
        if (osName.startsWith("Windows")) {
            return "windows";
        }
        if (osName.equals("Mac OS X") || osName.startsWith("Mac")) {
            return "macos";
        }
        return osName.toLowerCase(Locale.ROOT);
    }

    /** The row for this JVM, or null. */
    Platform platform() {
        String os = osKey(osName);
        for (Platform row : table) {
            if (row.os.equals(os) && row.arch.equals(osArch)) {
                return row;
            }
        }
        return null;
    }

    String version() {
        return natives.getProperty("version");
    }

    synchronized String load(String library) {
        String path = loaded.get(library);
        if (path == null) {
            path = find(library, true);
            loaded.put(library, path);
            checked.put(library, path);
        }
        return path;
    }

    synchronized String path(String library) {
        String path = checked.get(library);
        if (path == null) {
            path = find(library, false);
            checked.put(library, path);
        }
        return path;
    }

    private String find(String library, boolean load) {
        String own = system.getProperty(PATH_PROPERTY);
        if (own != null) {
            File file = new File(own, System.mapLibraryName(library)).getAbsoluteFile();
            if (!file.isFile()) {
                throw new UnsatisfiedLinkError("lullwatch natives: " + PATH_PROPERTY + "=" + own + " names the folder of the"
                    + " libraries, but " + file + " is missing");
            }
            if (load) {
                System.load(file.getPath());
            }
            return file.getPath();
        }
        Platform platform = platform();
        String file = fileOf(platform, library);
        String resource = RESOURCES + platform.folder + "/" + file;
        String sha256 = expectedSha256(platform, resource);
        List<String> tried = new ArrayList<>();
        for (Path base : candidates(platform)) {
            try {
                Path target = place(base, sha256, file, resource);
                if (platform.os.equals("windows") && !jvmCanName(target)) {
                    // The JVM hands Windows the path in its ANSI code page: a character outside it is lost.
                    throw new IOException("this JVM cannot load from " + target + ": its code page ("
                        + system.getProperty("sun.jnu.encoding") + ") has no letters for some of the path's");
                }
                if (!Files.isExecutable(target)) {
                    throw new IOException(target + " cannot be run from there (a noexec file system?)");
                }
                if (load) {
                    try {
                        System.load(target.toString());
                    } catch (UnsatisfiedLinkError e) {
                        throw new IOException(target + " does not load: " + e.getMessage(), e);
                    }
                }
                return target.toString();
            } catch (IOException e) {
                tried.add("  " + base + ": " + e.getMessage());
            }
        }
        throw new UnsatisfiedLinkError("lullwatch natives: no folder took " + file + " of " + platform.classifier + " "
            + version() + "; tried:\n" + String.join("\n", tried) + "\nChoose a folder of your own with -D"
            + EXTRACT_PROPERTY + "=<folder>, or load files of your own with -D" + PATH_PROPERTY + "=<folder>.");
    }

    /** The file of library for the platform, or the error that says why there is none. */
    private String fileOf(Platform platform, String library) {
        String own = " To load files of your own, start the JVM with -D" + PATH_PROPERTY + "=<folder holding "
            + System.mapLibraryName(library) + ">.";
        String jvm = "os.name=" + osName + ", os.arch=" + osArch;
        if (platform == null) {
            List<String> classifiers = new ArrayList<>();
            for (Platform row : table) {
                classifiers.add(row.classifier + " (" + row.os + " " + row.arch + ")");
            }
            throw new UnsatisfiedLinkError("lullwatch natives: no classifier carries " + library + " for this JVM ("
                + jvm + "); they are " + String.join(", ", classifiers) + "." + own);
        }
        List<String> where = new ArrayList<>();
        for (Platform row : table) {
            String file = fileIn(row.folder, library);
            if (file != null && row == platform) {
                return file;
            }
            if (file != null) {
                where.add(row.classifier);
            }
        }
        String others = where.isEmpty() ? "no classifier carries " + library + " (the libraries are "
            + String.join(", ", libraries()) + ")" : library + " is built for " + String.join(", ", where) + " only";
        throw new UnsatisfiedLinkError("lullwatch natives: " + platform.classifier + ", this JVM's (" + jvm
            + "), has no " + library + ": " + others + "." + own);
    }

    /** The file of library among folder's, or null. */
    private String fileIn(String folder, String library) {
        for (String file : files(folder)) {
            if (file.equals(library + ".dll") || file.startsWith("lib" + library + ".")) {
                return file;
            }
        }
        return null;
    }

    private List<String> files(String folder) {
        String list = natives.getProperty(folder, "").trim();
        return list.isEmpty() ? Collections.<String>emptyList() : Arrays.asList(list.split(" +"));
    }

    private List<String> libraries() {
        List<String> names = new ArrayList<>();
        for (Platform row : table) {
            for (String file : files(row.folder)) {
                String name = file.replaceFirst("\\.[^.]*$", "").replaceFirst("^lib", "");
                if (!names.contains(name)) {
                    names.add(name);
                }
            }
        }
        return names;
    }

    private URL findResource(String name) {
        URL url = resources.getResource(name);
        ClassLoader context = Thread.currentThread().getContextClassLoader();
        if (url == null && context != null) {
            url = context.getResource(name);
        }
        return url;
    }

    /** The lower-case hex SHA-256 that resource's .sha256 beside it gives. */
    private String expectedSha256(Platform platform, String resource) {
        URL url = findResource(resource + ".sha256");
        if (url == null || findResource(resource) == null) {
            throw new UnsatisfiedLinkError("lullwatch natives: " + resource + " is not on the class path: add"
                + " com.lullwatch:lullwatch-natives:" + version() + ":" + platform.classifier + " (the natives of this"
                + " JVM, os.name=" + osName + ", os.arch=" + osArch + "), or start the JVM with -D" + PATH_PROPERTY
                + "=<folder holding the files>.");
        }
        String line;
        try (InputStream in = url.openStream()) {
            line = new String(readAll(in), StandardCharsets.UTF_8);
        } catch (IOException e) {
            throw new UnsatisfiedLinkError("lullwatch natives: cannot read " + url + ": " + e);
        }
        String hex = line.split("[ \t\r\n]", 2)[0];
        if (!hex.matches("[0-9a-f]{64}")) {
            throw new UnsatisfiedLinkError("lullwatch natives: " + url + " holds no SHA-256");
        }
        return hex;
    }

    /** The folders to extract to, in order. */
    List<Path> candidates(Platform platform) {
        String chosen = system.getProperty(EXTRACT_PROPERTY);
        if (chosen != null) {
            return Collections.singletonList(Paths.get(chosen).toAbsolutePath());
        }
        List<Path> bases = new ArrayList<>();
        String localAppData = env.get("LOCALAPPDATA");
        if (platform.os.equals("windows") && localAppData != null && !localAppData.isEmpty()) {
            bases.add(Paths.get(localAppData, "lullwatch", "natives"));
        }
        String home = system.getProperty("user.home");
        if (platform.os.equals("macos") && home != null) {
            bases.add(Paths.get(home, "Library", "Caches", "lullwatch", "natives"));
        }
        String user = system.getProperty("user.name", "").replaceAll("[^A-Za-z0-9._-]", "_");
        bases.add(Paths.get(system.getProperty("java.io.tmpdir"), "lullwatch-natives-" + user).toAbsolutePath());
        return bases;
    }

    /**
     * The checked file of resource in base/version/content/, written there
     * first if it is missing or does not match.
     */
    private Path place(Path base, String sha256, String file, String resource) throws IOException {
        Path dir = base.resolve(version()).resolve(sha256.substring(0, CONTENT_DIGITS));
        Path parent = base.getParent();
        if (parent != null) {
            Files.createDirectories(parent);
        }
        for (Path folder : new Path[] {base, base.resolve(version()), dir}) {
            privateFolder(folder);
        }
        Path target = dir.resolve(file);
        if (matches(target, sha256)) {
            return target;
        }
        Path temp = write(dir, file, resource, sha256);
        try {
            // Another JVM may have put it in place meanwhile: its copy is as good.
            if (!matches(target, sha256)) {
                try {
                    Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE);
                } catch (IOException e) {
                    // Windows refuses to replace a file that is open; a copy that matches is fine.
                    if (!matches(target, sha256)) {
                        throw new IOException("cannot put " + target + " in place: " + e, e);
                    }
                }
            }
        } finally {
            Files.deleteIfExists(temp);
        }
        if (!matches(target, sha256)) {
            throw new IOException(target + " does not match its SHA-256 after it was put in place");
        }
        return target;
    }

    /** Makes folder if it is missing, the user's alone; refuses one that someone else owns or can write. */
    private void privateFolder(Path folder) throws IOException {
        boolean posix = posix();
        if (!Files.isDirectory(folder)) {
            try {
                if (posix) {
                    Files.createDirectory(folder, OWNER_ONLY);
                } else {
                    Files.createDirectory(folder);
                }
            } catch (FileAlreadyExistsException e) {
                if (!Files.isDirectory(folder)) {
                    throw new IOException(folder + " is not a folder", e);
                }
            }
        }
        if (!posix) {
            return;
        }
        String user = system.getProperty("user.name");
        for (LinkOption[] options : new LinkOption[][] {{LinkOption.NOFOLLOW_LINKS}, {}}) {
            PosixFileAttributes attributes = Files.readAttributes(folder, PosixFileAttributes.class, options);
            if (!attributes.owner().getName().equals(user)) {
                throw new IOException(folder + " belongs to " + attributes.owner().getName() + ", not to " + user);
            }
        }
        PosixFileAttributes attributes = Files.readAttributes(folder, PosixFileAttributes.class);
        if (attributes.permissions().contains(PosixFilePermission.GROUP_WRITE)
            || attributes.permissions().contains(PosixFilePermission.OTHERS_WRITE)) {
            throw new IOException(folder + " can be written by others ("
                + PosixFilePermissions.toString(attributes.permissions()) + ")");
        }
    }

    /**
     * resource copied to a new file of its own in dir, whose name no other
     * writer takes (process, time, counter; created exclusively), checked
     * against sha256 as it is written.
     */
    private Path write(Path dir, String file, String resource, String sha256) throws IOException {
        Path temp = dir.resolve("." + file + "." + pid() + "-" + System.nanoTime() + "-"
            + TEMP_COUNTER.incrementAndGet() + ".tmp");
        EnumSet<StandardOpenOption> options = EnumSet.of(StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE);
        FileAttribute<?>[] attributes = posix() ? new FileAttribute<?>[] {OWNER_ONLY} : new FileAttribute<?>[0];
        MessageDigest digest = sha256();
        URL url = findResource(resource);
        boolean written = false;
        try (InputStream in = url.openStream();
             OutputStream out = Channels.newOutputStream(Files.newByteChannel(temp, options, attributes))) {
            byte[] buffer = new byte[65536];
            for (int n; (n = in.read(buffer)) > 0; ) {
                digest.update(buffer, 0, n);
                out.write(buffer, 0, n);
            }
            written = true;
        } finally {
            if (!written) {
                Files.deleteIfExists(temp);
            }
        }
        if (!hex(digest.digest()).equals(sha256)) {
            Files.deleteIfExists(temp);
            throw new UnsatisfiedLinkError("lullwatch natives: " + url + " does not match the SHA-256 of its "
                + ".sha256 beside it: the jar is damaged or was altered; it is not used");
        }
        return temp;
    }

    /** Whether the JVM's encoding of file names (sun.jnu.encoding) can write path. */
    private boolean jvmCanName(Path path) {
        String encoding = system.getProperty("sun.jnu.encoding");
        try {
            return encoding == null || Charset.forName(encoding).newEncoder().canEncode(path.toString());
        } catch (IllegalArgumentException e) {
            return true;
        }
    }

    /** Whether file is a regular file whose SHA-256 is sha256. */
    static boolean matches(Path file, String sha256) {
        if (!Files.isRegularFile(file)) {
            return false;
        }
        MessageDigest digest = sha256();
        try (InputStream in = Files.newInputStream(file)) {
            byte[] buffer = new byte[65536];
            for (int n; (n = in.read(buffer)) > 0; ) {
                digest.update(buffer, 0, n);
            }
        } catch (IOException e) {
            return false;
        }
        return hex(digest.digest()).equals(sha256);
    }

    private static MessageDigest sha256() {
        try {
            return MessageDigest.getInstance("SHA-256");
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("every JVM has SHA-256", e);
        }
    }

    static String hex(byte[] bytes) {
        StringBuilder text = new StringBuilder(bytes.length * 2);
        for (byte b : bytes) {
            text.append(Character.forDigit((b >> 4) & 0xf, 16)).append(Character.forDigit(b & 0xf, 16));
        }
        return text.toString();
    }

    /** This process's id: ProcessHandle's on Java 9 and later (read by reflection, as Java 8 has none). */
    private static long pid() {
        try {
            Class<?> handle = Class.forName("java.lang.ProcessHandle");
            return (Long) handle.getMethod("pid").invoke(handle.getMethod("current").invoke(null));
        } catch (ReflectiveOperationException | RuntimeException e) {
            return System.identityHashCode(TEMP_COUNTER);
        }
    }

    /** Whether files have POSIX owners and permissions here (not on Windows). */
    private static boolean posix() {
        return FileSystems.getDefault().supportedFileAttributeViews().contains("posix");
    }

    private static byte[] readAll(InputStream in) throws IOException {
        java.io.ByteArrayOutputStream out = new java.io.ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        for (int n; (n = in.read(buffer)) > 0; ) {
            out.write(buffer, 0, n);
        }
        return out.toByteArray();
    }
}
