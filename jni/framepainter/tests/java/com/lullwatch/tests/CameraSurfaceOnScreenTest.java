package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertDoesNotThrow;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.lullwatch.windows.WindowsNativeCameraSurface;
import java.awt.Color;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.Insets;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.Robot;
import java.awt.Toolkit;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.io.RandomAccessFile;
import java.lang.ref.WeakReference;
import java.lang.reflect.InvocationTargetException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.function.IntBinaryOperator;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Named;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.TestReporter;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * framepainter.dll in a real Windows JVM: a WindowsNativeCameraSurface in a
 * shown Frame, painted through the runtime's own jawt.dll, its pixels read
 * back from the screen by java.awt.Robot and, where the JVM runs under Wine
 * on Xvfb, from the X server's own picture of the screen as well
 * ($LULLWATCH_XVFB/Xvfb_screen0), which must show exactly what Robot read.
 *
 * <p>Nothing but the DLL paints the surface: its paint() and update() draw
 * nothing and AWT erases no background (sun.awt.noerasebackground), so no
 * repaint of AWT's can land after a frame. Before each frame the surface is
 * blanked through AWT's own Graphics and the blank awaited on screen, so a
 * picture that then shows is the frame's. The screen lags the GDI calls
 * (under Wine a window's drawing reaches the X server when Wine flushes its
 * surface), so every check reads the screen again until it matches or a
 * generous deadline passes.
 */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
class CameraSurfaceOnScreenTest {

    static final int BLANK = 0x404040;   // what the surface is filled with before a frame
    static final int MARGIN = 0x336699;  // the Frame's own background around the surface
    static final int GAP = 16;           // the margin's width, on every side of the surface
    static final int W = 160, H = 120;   // the surface's size unless a test changes it
    static final long DEADLINE_NANOS = 20_000_000_000L;

    /** Wine sets WINECONFIGDIR in every process it starts; Windows never does. */
    static final boolean UNDER_WINE = System.getenv("WINECONFIGDIR") != null;

    Robot robot;
    Stage stage;

    @BeforeAll
    void showTheSurface() throws Exception {
        assertTrue(System.getProperty("os.name").startsWith("Windows"), "a Windows JVM");
        robot = new Robot();
        stage = Stage.show(60, 60, W, H);
    }

    @AfterAll
    void closeTheWindow() throws Exception {
        if (stage != null) stage.dispose();
    }

    // ------------------------------------------------------------------ frames

    static int rgb(int r, int g, int b) { return r << 16 | g << 8 | b; }

    /**
     * A frame as a host lays it out: code 1 blue, green, red, rows padded to
     * 4 bytes; code 2 blue, green, red, unused. Filler and unused bytes hold
     * 0xEE and 0x77, which would show if GDI read them as colour.
     */
    static byte[] frameBytes(int code, int width, int height, IntBinaryOperator colourAt) {
        int bytesPerPixel = code == 1 ? 3 : 4;
        int stride = (width * bytesPerPixel + 3) & ~3;
        byte[] bytes = new byte[stride * height];
        Arrays.fill(bytes, (byte) 0xEE);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int at = y * stride + x * bytesPerPixel, colour = colourAt.applyAsInt(x, y);
                bytes[at] = (byte) colour;
                bytes[at + 1] = (byte) (colour >> 8);
                bytes[at + 2] = (byte) (colour >> 16);
                if (code == 2) bytes[at + 3] = 0x77;
            }
        }
        return bytes;
    }

    /** One nativePaint: a frame (its pixels' colours), its code and the destination rectangle. */
    record Paint(int code, int frameWidth, int frameHeight, IntBinaryOperator colourAt,
                 int x, int y, int width, int height) {
        byte[] bytes() { return frameBytes(code, frameWidth, frameHeight, colourAt); }

        void on(WindowsNativeCameraSurface surface) {
            surface.nativePaint(0, bytes(), frameWidth, frameHeight, code, x, y, width, height);
        }

        /**
         * The colour this paint leaves at the point (u, v) of the component,
         * or -1 where it paints nothing: the whole frame stretched
         * into the rectangle, its first row along the rectangle's top edge
         * (the bottom edge for a negative height), its first column along the
         * left edge (the right edge for a negative width).
         */
        int colourAt(double u, double v) {
            double tx = (u - x) / width, ty = (v - y) / height;
            if (!(tx >= 0 && tx < 1 && ty >= 0 && ty < 1)) return -1;
            return colourAt.applyAsInt((int) (tx * frameWidth), (int) (ty * frameHeight));
        }

        static Paint whole(int code, int frameWidth, int frameHeight, IntBinaryOperator colourAt, int width, int height) {
            return new Paint(code, frameWidth, frameHeight, colourAt, 0, 0, width, height);
        }
    }

    /** The page's 2 x 2 example: red, green on top; blue, (10, 20, 30) below. */
    static final IntBinaryOperator EXAMPLE = (x, y) -> new int[] {0xFF0000, 0x00FF00, 0x0000FF, rgb(10, 20, 30)}[y * 2 + x];
    /** A colour of its own for every pixel: red tells the column, green the row. */
    static final IntBinaryOperator DISTINCT = (x, y) -> rgb(20 + 40 * x, 30 + 50 * y, 0x90);

    /** Quadrants of four colours, shifted by k so that frames after one another differ. */
    static IntBinaryOperator quadrants(int frameWidth, int frameHeight, int k) {
        int[] colours = {0xE03020, 0x20C040, 0x2050E0, 0xE0D020};
        return (x, y) -> colours[((y * 2 / frameHeight) * 2 + x * 2 / frameWidth + k) % 4];
    }

    // ------------------------------------------------------------- the window

    /** The surface in a Frame of its own, GAP pixels of the Frame's background around it. */
    static final class Stage {
        final Frame frame = new Frame("framepainter on a real JVM") {
            // AWT erases no background here, the Frame's included: it fills its own.
            @Override public void paint(Graphics g) {
                g.setColor(new Color(MARGIN));
                g.fillRect(0, 0, getWidth(), getHeight());
            }
        };
        final Surface surface = new Surface();

        /** Paints nothing of its own: what shows is the DLL's, or the test's blank. */
        static final class Surface extends WindowsNativeCameraSurface {
            @Override public void paint(Graphics g) {}
            @Override public void update(Graphics g) {}
        }

        /**
         * Makes the Frame and shows it. Under Wine a window asked for within a
         * second or two of the Wine server's start is refused (AWT: couldn't
         * create component peer), so a refused Frame is given up and another
         * made, until the deadline.
         */
        static Stage show(int left, int top, int width, int height) throws Exception {
            long end = System.nanoTime() + DEADLINE_NANOS;
            while (true) {
                Stage stage = onEdt(Stage::new);
                try {
                    onEdt(() -> {
                        stage.frame.setLayout(null);
                        stage.frame.add(stage.surface);
                        stage.frame.setLocation(left, top);
                        stage.frame.addNotify();
                        stage.layOut(width, height);
                        stage.frame.setVisible(true);
                        return null;
                    });
                } catch (AssertionError refused) {
                    if (!(refused.getCause() instanceof InternalError) || System.nanoTime() > end) throw refused;
                    stage.dispose();
                    Thread.sleep(250);
                    continue;
                }
                stage.awaitShownAt(width, height);
                return stage;
            }
        }

        void layOut(int width, int height) {
            Insets in = frame.getInsets();
            surface.setBounds(in.left + GAP, in.top + GAP, width, height);
            frame.setSize(in.left + in.right + 2 * GAP + width, in.top + in.bottom + 2 * GAP + height);
            frame.validate();
        }

        void resize(int width, int height) throws Exception {
            onEdt(() -> { layOut(width, height); return null; });
            awaitShownAt(width, height);
        }

        void moveTo(int left, int top) throws Exception {
            onEdt(() -> { frame.setLocation(left, top); return null; });
            long end = System.nanoTime() + DEADLINE_NANOS;
            while (!onEdt(() -> surface.isShowing() && frame.getLocationOnScreen().equals(new Point(left, top)))) {
                if (System.nanoTime() > end) fail("the Frame did not move to " + left + ", " + top);
                Thread.sleep(20);
            }
        }

        void awaitShownAt(int width, int height) throws Exception {
            long end = System.nanoTime() + DEADLINE_NANOS;
            while (!onEdt(() -> surface.isShowing() && surface.getWidth() == width && surface.getHeight() == height)) {
                if (System.nanoTime() > end) fail("the surface is not shown at " + width + " x " + height);
                Thread.sleep(20);
            }
        }

        /**
         * Fills the Frame with MARGIN and the surface with BLANK through AWT's
         * own Graphics: GDI on the same windows, not the DLL.
         */
        void fill() throws Exception {
            onEdt(() -> {
                Graphics g = frame.getGraphics();
                g.setColor(new Color(MARGIN));
                g.fillRect(0, 0, frame.getWidth(), frame.getHeight());
                g.dispose();
                g = surface.getGraphics();
                g.setColor(new Color(BLANK));
                g.fillRect(0, 0, surface.getWidth(), surface.getHeight());
                g.dispose();
                Toolkit.getDefaultToolkit().sync();
                return null;
            });
        }

        void dispose() throws Exception {
            onEdt(() -> { frame.dispose(); return null; });
        }
    }

    static <T> T onEdt(Callable<T> work) throws Exception {
        if (EventQueue.isDispatchThread()) return work.call();
        Object[] result = new Object[1];
        try {
            EventQueue.invokeAndWait(() -> {
                try {
                    result[0] = work.call();
                } catch (Exception e) {
                    throw new RuntimeException(e);
                }
            });
        } catch (InvocationTargetException e) {
            throw new AssertionError(e.getCause());
        }
        @SuppressWarnings("unchecked") T t = (T) result[0];
        return t;
    }

    // ------------------------------------------------------------- the screen

    /**
     * What the screen must show around the surface: for each pixel of the
     * surface and of the margin around it, the colour the paints leave there
     * (the last one on top), BLANK where none paints, MARGIN outside the
     * surface; -1 for a pixel within 1.5 pixels of where the colour changes,
     * whose colour depends on GDI's rounding and is not checked.
     */
    static class Picture {
        final int width, height;
        final List<Paint> paints;

        Picture(int width, int height, Paint... paints) {
            this.width = width;
            this.height = height;
            this.paints = List.of(paints);
        }

        int colourAt(double u, double v) {
            if (u < 0 || v < 0 || u >= width || v >= height) return MARGIN;
            for (int i = paints.size() - 1; i >= 0; i--) {
                int c = paints.get(i).colourAt(u, v);
                if (c >= 0) return c;
            }
            return BLANK;
        }

        /** Pixel (px, py) relative to the surface's top left, which may lie in the margin. */
        int expected(int px, int py) {
            double u = px + 0.5, v = py + 0.5;
            int c = colourAt(u, v);
            for (double d : new double[] {-1.5, 1.5}) {
                if (colourAt(u + d, v) != c || colourAt(u, v + d) != c || colourAt(u + d, v + d) != c) return -1;
            }
            return c;
        }

        /** The pixels that differ from what is expected, at most a few of them, as text; null if none. */
        String mismatch(Capture screen) {
            StringBuilder out = new StringBuilder();
            int wrong = 0;
            for (int py = -GAP / 2; py < height + GAP / 2; py++) {
                for (int px = -GAP / 2; px < width + GAP / 2; px++) {
                    int want = expected(px, py);
                    if (want < 0) continue;
                    int got = screen.rgb(px, py);
                    if (got != want && wrong++ < 6) {
                        out.append(String.format(" (%d,%d) is %06X, not %06X;", px, py, got, want));
                    }
                }
            }
            return wrong == 0 ? null : wrong + " pixels wrong:" + out;
        }
    }

    /** The pixels of the surface and of GAP / 2 around it, as one reader saw them. */
    interface Capture {
        int rgb(int px, int py);
    }

    Rectangle around(Stage s) throws Exception {
        Point p = onEdt(() -> s.surface.getLocationOnScreen());
        int width = onEdt(s.surface::getWidth), height = onEdt(s.surface::getHeight);
        return new Rectangle(p.x - GAP / 2, p.y - GAP / 2, width + GAP, height + GAP);
    }

    Capture robotCapture(Rectangle r) {
        BufferedImage image = robot.createScreenCapture(r);
        return (px, py) -> image.getRGB(px + GAP / 2, py + GAP / 2) & 0xFFFFFF;
    }

    /** The last capture and, if it did not show the picture, what was wrong with it. */
    record Seen(Capture capture, String wrong) {}

    /** Reads the screen through Robot until it shows the picture or System.nanoTime() passes {@code until}. */
    Seen robotReads(Rectangle r, Picture picture, long until) throws InterruptedException {
        while (true) {
            Capture capture = robotCapture(r);
            String wrong = picture.mismatch(capture);
            if (wrong == null || System.nanoTime() > until) return new Seen(capture, wrong);
            Thread.sleep(20);
        }
    }

    /**
     * Reads the screen until it shows the picture, first through Robot, then
     * (under Wine on Xvfb) in the X server's screen file, which must also
     * equal what Robot read, pixel for pixel.
     */
    void expectOnScreen(Stage s, String what, Picture picture) throws Exception {
        Rectangle r = around(s);
        long end = System.nanoTime() + DEADLINE_NANOS;
        Seen seen = robotReads(r, picture, end);
        assertNull(seen.wrong(), what + ", as Robot reads the screen");

        XServerScreen x = XServerScreen.of(System.getenv("LULLWATCH_XVFB"));
        if (x == null) return;
        String wrong;
        while (true) {
            Capture server = x.read(r);
            wrong = picture.mismatch(server);
            if (wrong == null) wrong = differences(seen.capture(), server, r);
            if (wrong == null || System.nanoTime() > end) break;
            Thread.sleep(20);
            seen = robotReads(r, picture, 0);
        }
        assertNull(wrong, what + ", in the X server's own picture of the screen");
    }

    /**
     * Blanks the surface and the margin around it and waits for the blank on
     * screen, so that a picture that shows after the next paint is that
     * paint's. The margin is filled here too: after a resize the Frame's
     * window may show black with no paint() of AWT's to follow (seen under
     * Wine with JDK 21). Fills that do not show within a second are made
     * again.
     */
    void blank(Stage s, String what) throws Exception {
        Picture blank = new Picture(onEdt(s.surface::getWidth), onEdt(s.surface::getHeight));
        long end = System.nanoTime() + DEADLINE_NANOS;
        Seen seen;
        do {
            s.fill();
            seen = robotReads(around(s), blank, Math.min(end, System.nanoTime() + 1_000_000_000L));
        } while (seen.wrong() != null && System.nanoTime() < end);
        expectOnScreen(s, what, blank);
    }

    static String differences(Capture robot, Capture server, Rectangle r) {
        for (int py = -GAP / 2; py < r.height - GAP / 2; py++) {
            for (int px = -GAP / 2; px < r.width - GAP / 2; px++) {
                if (robot.rgb(px, py) != server.rgb(px, py)) {
                    return String.format("(%d,%d) is %06X there but %06X to Robot", px, py, server.rgb(px, py),
                            robot.rgb(px, py));
                }
            }
        }
        return null;
    }

    /**
     * Xvfb's screen as its -fbdir file holds it: an XWD dump (header fields
     * big-endian 32-bit words), a 24- or 32-bit ZPixmap whose pixels are in
     * the server's byte order, the rows bytes_per_line apart after the header
     * and the colour map. The file is the server's frame buffer itself, so it
     * is read afresh each time.
     */
    static final class XServerScreen {
        final Path file;
        final int width, height, bytesPerPixel, bytesPerLine, dataOffset;
        final ByteOrder order;
        final int redMask, greenMask, blueMask;

        static XServerScreen of(String folder) throws IOException {
            if (folder == null || folder.isEmpty()) return null;
            // The JVM under Wine sees this machine's / as drive Z:.
            Path file = Path.of((folder.startsWith("/") ? "Z:" : "") + folder, "Xvfb_screen0");
            assertTrue(Files.exists(file), "the X server's screen file " + file);
            return new XServerScreen(file);
        }

        XServerScreen(Path file) throws IOException {
            this.file = file;
            ByteBuffer h = ByteBuffer.allocate(100).order(ByteOrder.BIG_ENDIAN);
            try (RandomAccessFile in = new RandomAccessFile(file.toFile(), "r")) {
                in.readFully(h.array());
            }
            int headerSize = h.getInt(0), version = h.getInt(4), format = h.getInt(8);
            width = h.getInt(16);
            height = h.getInt(20);
            order = h.getInt(28) == 0 ? ByteOrder.LITTLE_ENDIAN : ByteOrder.BIG_ENDIAN;
            int bitsPerPixel = h.getInt(44);
            bytesPerLine = h.getInt(48);
            redMask = h.getInt(56);
            greenMask = h.getInt(60);
            blueMask = h.getInt(64);
            int colours = h.getInt(76);
            assertEquals(7, version, "XWD file version");
            assertEquals(2, format, "XWD pixmap format (ZPixmap)");
            assertTrue(bitsPerPixel == 24 || bitsPerPixel == 32, "24 or 32 bits a pixel, not " + bitsPerPixel);
            bytesPerPixel = bitsPerPixel / 8;
            dataOffset = headerSize + 12 * colours;
        }

        Capture read(Rectangle r) throws IOException {
            assertTrue(new Rectangle(width, height).contains(r), r + " lies on the " + width + " x " + height + " screen");
            byte[] rows = new byte[r.height * bytesPerLine];
            try (RandomAccessFile in = new RandomAccessFile(file.toFile(), "r")) {
                in.seek(dataOffset + (long) r.y * bytesPerLine);
                in.readFully(rows);
            }
            ByteBuffer b = ByteBuffer.wrap(rows).order(order);
            return (px, py) -> {
                int at = (py + GAP / 2) * bytesPerLine + (r.x + px + GAP / 2) * bytesPerPixel;
                int v = bytesPerPixel == 4 ? b.getInt(at)
                        : order == ByteOrder.LITTLE_ENDIAN
                                ? (b.get(at) & 255) | (b.get(at + 1) & 255) << 8 | (b.get(at + 2) & 255) << 16
                                : (b.get(at) & 255) << 16 | (b.get(at + 1) & 255) << 8 | (b.get(at + 2) & 255);
                return channel(v, redMask) << 16 | channel(v, greenMask) << 8 | channel(v, blueMask);
            };
        }

        static int channel(int value, int mask) {
            return ((value & mask) >>> Integer.numberOfTrailingZeros(mask)) & 255;
        }
    }

    // -------------------------------------------------------------- the tests

    static Stream<Arguments> frames() {
        IntBinaryOperator stripes = (x, y) -> y == 0 ? 0xFFFF00 : 0x00FFFF;
        return Stream.of(
                named("the page's example, code 1, stretched over the whole surface",
                        Paint.whole(1, 2, 2, EXAMPLE, W, H)),
                named("the page's example, code 2, its fourth bytes set",
                        Paint.whole(2, 2, 2, EXAMPLE, W, H)),
                named("odd width 5, code 1: rows of 16 bytes, one filler byte each",
                        Paint.whole(1, 5, 3, DISTINCT, W, H)),
                named("odd width 5, code 2: rows of 20 bytes",
                        Paint.whole(2, 5, 3, DISTINCT, W, H)),
                named("stretched by no whole factor, 3 x 2 into 140 x 100 at (5, 10)",
                        new Paint(1, 3, 2, DISTINCT, 5, 10, 140, 100)),
                named("shrunk, 64 x 48 into 24 x 18 at (20, 30): rows and columns dropped, the whole frame kept",
                        new Paint(2, 64, 48, quadrants(64, 48, 0), 20, 30, 24, 18)),
                named("partly outside, over the top left edge: GDI clips to the surface",
                        new Paint(1, 2, 2, EXAMPLE, -40, -30, 120, 90)),
                named("partly outside, over the bottom right edge: GDI clips to the surface",
                        new Paint(2, 2, 2, EXAMPLE, 100, 80, 120, 90)),
                named("a negative height: the first row painted at the bottom",
                        new Paint(2, 2, 2, EXAMPLE, 10, H - 10, W - 20, -(H - 20))),
                named("two rows of 7, code 1, rows of 24 bytes",
                        new Paint(1, 7, 2, stripes, 0, 0, W, H)));
    }

    static Arguments named(String name, Paint paint) {
        return Arguments.of(Named.of(name, paint));
    }

    /** Both codes, row padding, stretching and shrinking, and a destination that leaves the surface. */
    @ParameterizedTest(name = "{0}")
    @MethodSource("frames")
    void paintsTheWholeFrameIntoTheRectangle(Paint paint) throws Exception {
        stage.resize(W, H);
        blank(stage, "blank before the frame");
        paint.on(stage.surface);
        expectOnScreen(stage, "the frame", new Picture(W, H, paint));
    }

    /**
     * A one-row frame goes to GDI as every other frame does (source y 1,
     * height -1). Wine 8's StretchDIBits paints nothing for it: it returns 0
     * for a bottom-up source of one row with a negative extent, on a window
     * as on a memory DC, while from two rows on it paints the same call
     * right. So under Wine the surface may stay blank; a marker painted
     * after it shows that the row's paint has reached the screen by then.
     */
    @Test
    void paintsAOneRowFrameOrUnderWineNothing(TestReporter report) throws Exception {
        stage.resize(W, H);
        blank(stage, "blank before the frame");
        Paint row = new Paint(1, 3, 1, DISTINCT, 0, 0, W, H - 20);
        Paint marker = new Paint(2, 2, 2, EXAMPLE, W - 16, H - 16, 16, 16);
        row.on(stage.surface);
        marker.on(stage.surface);
        Picture painted = new Picture(W, H, row, marker);
        if (!UNDER_WINE) {
            expectOnScreen(stage, "the one-row frame", painted);
            return;
        }
        expectOnScreen(stage, "the marker after the one-row frame", new Picture(W, H, marker) {
            @Override int expected(int px, int py) {
                return row.colourAt(px + 0.5, py + 0.5) >= 0 ? -1 : super.expected(px, py);
            }
        });
        Capture now = robotCapture(around(stage));
        String blank = new Picture(W, H, marker).mismatch(now), whole = painted.mismatch(now);
        assertTrue(blank == null || whole == null,
                "under Wine the one-row frame paints either nothing or the whole frame: " + blank + " / " + whole);
        report.publishEntry("under Wine, the one-row frame", blank == null ? "painted nothing" : "was painted");
    }

    /**
     * Paints after the window changed: each paint takes a fresh drawing
     * surface and the device context JAWT hands out for it now, whatever
     * JAWT's lock reported (bounds and clip changed after a resize or move),
     * so it lands at the surface's size and place of the moment. Some paints
     * come from the event thread, as a host's paint() would make them.
     */
    @Test
    void landsAtTheNewSizeAfterEachResize() throws Exception {
        record Step(String what, int width, int height, Point moveTo, boolean fromEventThread) {}
        Step[] steps = {
                new Step("shown", W, H, null, false),
                new Step("grown to 240 x 180", 240, 180, null, false),
                new Step("moved", 240, 180, new Point(200, 140), true),
                new Step("shrunk to 96 x 64", 96, 64, null, false),
                new Step("grown to 300 x 210, painted from the event thread", 300, 210, null, true),
                new Step("back where it was, at 160 x 120", W, H, new Point(60, 60), false),
        };
        int k = 0;
        for (Step step : steps) {
            if (step.moveTo() != null) stage.moveTo(step.moveTo().x, step.moveTo().y);
            stage.resize(step.width(), step.height());
            blank(stage, step.what() + ": blank");
            Paint paint = Paint.whole(k % 2 + 1, 4, 4, quadrants(4, 4, k++), step.width(), step.height());
            if (step.fromEventThread()) {
                onEdt(() -> { paint.on(stage.surface); return null; });
            } else {
                paint.on(stage.surface);
            }
            expectOnScreen(stage, step.what() + ": the frame", new Picture(step.width(), step.height(), paint));
        }
    }

    /**
     * No window, no paint: before the surface is displayable and after its
     * Frame is disposed, JAWT's lock fails, nothing is painted and nothing is
     * thrown, and the drawing surface is given back; JAWT's surface holds its
     * component by a global reference until it is freed, so a surface that
     * was not given back would keep the component from being collected. A
     * Frame shown again has new windows, and the paints land on them; once
     * they are gone, so do the paints of another component on its own: the
     * painter keeps nothing of a window, its device context included.
     */
    @Test
    void paintsNothingWithoutAWindowAndLandsOnEachNewOne() throws Exception {
        Paint frame = Paint.whole(2, 2, 2, EXAMPLE, W, H);
        WeakReference<WindowsNativeCameraSurface> never = neverShownAndPainted(frame);
        long end = System.nanoTime() + DEADLINE_NANOS;
        while (never.get() != null && System.nanoTime() < end) {
            System.gc();
            Thread.sleep(20);
        }
        assertNull(never.get(), "a surface never shown, painted once, is collected: its drawing surface was freed");

        Stage other = Stage.show(700, 300, W, H);
        try {
            blank(other, "blank");
            frame.on(other.surface);
            expectOnScreen(other, "the frame", new Picture(W, H, frame));

            other.dispose();
            assertFalse(onEdt(other.surface::isDisplayable));
            assertDoesNotThrow(() -> frame.on(other.surface), "painting a surface whose Frame is disposed");

            onEdt(() -> { other.frame.setVisible(true); return null; });
            other.awaitShownAt(W, H);
            blank(other, "shown again: blank");
            Paint next = Paint.whole(1, 4, 4, quadrants(4, 4, 1), W, H);
            next.on(other.surface);
            expectOnScreen(other, "shown again: the frame", new Picture(W, H, next));
        } finally {
            other.dispose();
        }
        // Its windows gone, the paints of another component land on that one's.
        stage.resize(W, H);
        blank(stage, "another window: blank");
        frame.on(stage.surface);
        expectOnScreen(stage, "another window: the frame", new Picture(W, H, frame));
    }

    static WeakReference<WindowsNativeCameraSurface> neverShownAndPainted(Paint frame) {
        WindowsNativeCameraSurface loose = new WindowsNativeCameraSurface();
        loose.setSize(W, H);
        assertFalse(loose.isDisplayable());
        assertDoesNotThrow(() -> frame.on(loose), "painting a surface that is not displayable");
        return new WeakReference<>(loose);
    }
}
