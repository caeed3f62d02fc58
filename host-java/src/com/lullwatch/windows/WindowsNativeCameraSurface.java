package com.lullwatch.windows;

import java.awt.Canvas;
import java.util.Locale;

/**
 * A camera preview painted by native code straight onto this component:
 * framepainter (Windows, GDI) or libframelayer (macOS, a Core Animation
 * layer). JAWT hands the natives this component's drawing surface, so it is
 * a heavyweight AWT component, and it must be displayable when they run.
 *
 * <p>The same pixel-format code means different bytes on each platform:
 * code 1 is blue, green, red with rows padded to 4 bytes on Windows, and
 * red, green, blue with rows back to back on macOS; code 2 is blue, green,
 * red, unused on both. The first row of the array is the top of the picture.
 *
 * <p>The first parameter of both painting natives is never read. It is an
 * int: 4 bytes of arguments like every other parameter, so the 32-bit
 * Windows export keeps its {@code @44}, and one integer register on x86-64;
 * unlike a reference it gives the natives nothing to keep alive. Pass 0.
 */
public class WindowsNativeCameraSurface extends Canvas {
    private static final long serialVersionUID = 1L;

    static {
        if (System.getProperty("os.name", "").toLowerCase(Locale.ROOT).startsWith("mac")) {
            System.loadLibrary("framelayer");
        } else {
            // framepainter.dll imports jawt.dll, which lies in the runtime's
            // bin folder: loaded first, it is found whatever the launcher.
            System.loadLibrary("jawt");
            System.loadLibrary("framepainter");
        }
    }

    /**
     * Windows: stretches the frame into the rectangle (x, y, width, height) of
     * this component, in its device context's logical coordinates.
     */
    public native void nativePaint(int unused, byte[] pixels, int frameWidth, int frameHeight, int pixelFormat,
                                   int x, int y, int width, int height);

    /**
     * macOS: makes the frame the contents of this component's layer, creating
     * and showing the layer, and sets the layer's frame to (x, y, width, height).
     */
    public native void macNativePaint(int unused, byte[] pixels, int frameWidth, int frameHeight, int pixelFormat,
                                      int x, int y, int width, int height);

    /** macOS: hides this component's layer, if it has one. */
    public native void macNativeHideCaLayer();
}
