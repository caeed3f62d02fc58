package com.example.consumer;

import android.media.AudioManager;
import com.lullwatch.AudioCodec;
import com.lullwatch.natives.Natives;
import com.lullwatch.windows.WindowsNativeCameraSurface;
import com.lullwatch.windows.WindowsSlumbercall;
import java.awt.Color;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.Graphics;
import java.awt.Point;
import java.awt.Robot;
import java.util.Arrays;
import java.util.concurrent.atomic.AtomicReference;

/**
 * Loads every Windows library through the loader, with nothing on
 * java.library.path, and makes one real call of each: a GSM round trip, a
 * volume read, the standby probe, and one frame painted on screen and read
 * back. Prints what each gave; exits 1 on anything wrong. With --device
 * the machine has a playback device, and the volume read must give a level.
 */
public final class Main {
    static final long DEADLINE_NANOS = 20_000_000_000L;

    public static void main(String[] args) throws Exception {
        System.out.println("JVM " + System.getProperty("java.version") + ", os.name " + System.getProperty("os.name")
                + ", os.arch " + System.getProperty("os.arch"));
        // framepainter.dll imports the JDK's jawt.dll: loaded first, as its declaration does.
        System.loadLibrary("jawt");
        for (String library : new String[] {"gsmbridge", "volumebridge", "standbyprobe", "framepainter"}) {
            Natives.load(library);
            System.out.println(library + ": loaded from " + Natives.path(library));
        }
        codec();
        volume(Arrays.asList(args).contains("--device"));
        standby();
        paint();
        System.out.println("consumer: every library loaded and called");
        System.exit(0);
    }

    static void check(boolean ok, String what) {
        if (!ok) {
            System.out.println("FAILED: " + what);
            System.exit(1);
        }
    }

    /** Ten frames of a 440 Hz tone through the codec and back: the decoded tone is as loud as the one coded. */
    static void codec() {
        int frames = 10;
        short[] tone = new short[160 * frames];
        for (int i = 0; i < tone.length; i++) {
            tone[i] = (short) (8000 * Math.sin(2 * Math.PI * 440 * i / 8000.0));
        }
        byte[] coded = new byte[33 * frames];
        short[] decoded = new short[tone.length];
        AudioCodec.open();
        try {
            check(AudioCodec.encode(tone, 0, coded, tone.length) == coded.length, "encode gives 33 bytes a frame");
            check(AudioCodec.decode(coded, decoded, coded.length) == decoded.length, "decode gives 160 samples a frame");
        } finally {
            AudioCodec.close();
        }
        // The codec's first frames settle; the last half is compared.
        double in = rms(tone, tone.length / 2), out = rms(decoded, decoded.length / 2);
        System.out.printf("gsmbridge: %d frames coded to %d bytes and back, RMS %.0f in, %.0f out%n",
                frames, coded.length, in, out);
        check(out > in / 2 && out < in * 2, "the decoded tone is about as loud as the coded one");
    }

    static double rms(short[] samples, int from) {
        double sum = 0;
        for (int i = from; i < samples.length; i++) {
            sum += (double) samples[i] * samples[i];
        }
        return Math.sqrt(sum / (samples.length - from));
    }

    /**
     * The default device's level: 0 to 1, or -1 where the machine has no
     * playback device, which --device says it has.
     */
    static void volume(boolean device) {
        float level = new AudioManager().getMasterVolumeLevelScalar();
        System.out.println("volumebridge: master volume level " + level);
        check(level >= 0f && level <= 1f || level == -1f && !device,
                device ? "a level from 0 to 1" : "a level from 0 to 1, or -1 for no device");
    }

    static void standby() {
        System.out.println("standbyprobe: connected standby " + WindowsSlumbercall.nativeIsWindowsAoAcDevice());
    }

    /** A surface that shows only what the library paints on it. */
    static final class Surface extends WindowsNativeCameraSurface {
        private static final long serialVersionUID = 1L;

        @Override
        public void paint(Graphics g) {
        }

        @Override
        public void update(Graphics g) {
        }
    }

    /**
     * One 2 x 2 frame of one colour (code 2: blue, green, red, unused)
     * painted over a shown surface, until the screen shows it at the
     * surface's centre. Under Wine a window asked for just after the Wine
     * server started can be refused: another is made until the deadline.
     */
    static void paint() throws Exception {
        int colour = 0x2050E0;
        byte[] pixels = new byte[2 * 2 * 4];
        for (int i = 0; i < pixels.length; i += 4) {
            pixels[i] = (byte) colour;
            pixels[i + 1] = (byte) (colour >> 8);
            pixels[i + 2] = (byte) (colour >> 16);
        }
        long end = System.nanoTime() + DEADLINE_NANOS;
        Robot robot = new Robot();
        AtomicReference<Frame> frame = new AtomicReference<>();
        Surface surface = new Surface();
        while (frame.get() == null) {
            try {
                EventQueue.invokeAndWait(() -> {
                    Frame f = new Frame("lullwatch natives consumer");
                    f.setLayout(null);
                    f.add(surface);
                    f.addNotify();
                    surface.setBounds(f.getInsets().left, f.getInsets().top, 64, 48);
                    f.setSize(f.getInsets().left + f.getInsets().right + 64, f.getInsets().top + f.getInsets().bottom + 48);
                    f.setLocation(40, 40);
                    f.setVisible(true);
                    frame.set(f);
                });
            } catch (java.lang.reflect.InvocationTargetException refused) {
                check(System.nanoTime() < end, "a window: " + refused.getCause());
                Thread.sleep(250);
            }
        }
        Color seen = null;
        while (System.nanoTime() < end) {
            if (surface.isShowing()) {
                surface.nativePaint(0, pixels, 2, 2, 2, 0, 0, 64, 48);
                Point at = surface.getLocationOnScreen();
                seen = robot.getPixelColor(at.x + 32, at.y + 24);
                if ((seen.getRGB() & 0xFFFFFF) == colour) {
                    break;
                }
            }
            Thread.sleep(100);
        }
        EventQueue.invokeAndWait(() -> frame.get().dispose());
        System.out.println("framepainter: painted " + String.format("%06X", colour) + ", the screen shows "
                + (seen == null ? "no window" : String.format("%06X", seen.getRGB() & 0xFFFFFF)));
        check(seen != null && (seen.getRGB() & 0xFFFFFF) == colour, "the screen shows the painted colour");
    }
}
