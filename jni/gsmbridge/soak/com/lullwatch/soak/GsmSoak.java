package com.lullwatch.soak;

import static com.lullwatch.demo.GsmDemo.FRAME_BYTES;
import static com.lullwatch.demo.GsmDemo.FRAME_SAMPLES;

import com.lullwatch.AudioCodec;
import com.lullwatch.demo.SpeechSignal;
import java.io.IOException;
import java.lang.management.ManagementFactory;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;

/**
 * A long run of AudioCodec on the real JVM: 100,000 open periods, each coding
 * ten frames each way (a million frames each way), with nested opens, failing
 * array accesses and calls on the closed codec mixed in. Prints the process's
 * resident memory after a warm-up and as the run goes on; the verdict fails
 * when the end lies more than the margin above the warm-up figure, when any
 * open period codes other bytes or samples than the first, or when a call
 * fails otherwise than it should. Any JNI warning is the caller's to catch:
 * -Xcheck:jni prints them on the standard output.
 */
public final class GsmSoak {
    static final int FRAMES_PER_PERIOD = 10;
    static final int WARMUP_PERIODS = 10_000;
    static final int PERIODS = 100_000;
    static final int READINGS = 5;  // resident memory every PERIODS / READINGS periods
    static final long MARGIN_KIB = 2048;

    static final int PERIOD_SAMPLES = FRAMES_PER_PERIOD * FRAME_SAMPLES;
    static final int PERIOD_BYTES = FRAMES_PER_PERIOD * FRAME_BYTES;

    final short[] pcm = SpeechSignal.generate(PERIOD_SAMPLES);
    byte[] referenceFrames;
    short[] referenceSamples;

    // Reused throughout, so that the loop allocates nothing on the Java heap.
    final byte[] frames = new byte[PERIOD_BYTES];
    final short[] samples = new short[PERIOD_SAMPLES];
    final byte[] frame = new byte[FRAME_BYTES];
    final short[] block = new short[FRAME_SAMPLES];
    final byte[] shortFrame = new byte[FRAME_BYTES - 1];

    long framesEncoded;
    long framesDecoded;
    long differingPeriods;
    long wrongResults;
    long exceptionsRaised;
    long start;

    public static void main(String[] args) throws IOException {
        if (!ManagementFactory.getRuntimeMXBean().getInputArguments().contains("-Xcheck:jni")) {
            System.out.println("gsmbridge soak: run the JVM with -Xcheck:jni");
            System.exit(2);
        }
        System.exit(new GsmSoak().run() ? 0 : 1);
    }

    boolean run() throws IOException {
        // The first open period's output is what every later one must give.
        AudioCodec.open();
        expect(PERIOD_BYTES, AudioCodec.encode(pcm, 0, frames, PERIOD_SAMPLES));
        expect(PERIOD_SAMPLES, AudioCodec.decode(frames, samples, PERIOD_BYTES));
        AudioCodec.close();
        referenceFrames = frames.clone();
        referenceSamples = samples.clone();

        // A line of progress at the start and after each reading, a few seconds apart, out of the coding loop.
        // The first line loads what printing needs before the warm-up's reading.
        start = System.nanoTime();
        progress(0);
        for (int p = 0; p < WARMUP_PERIODS; p++) period(p);
        long warmKib = residentKib();
        progress(WARMUP_PERIODS);
        long[] readings = new long[READINGS];
        for (int r = 0; r < READINGS; r++) {
            for (int p = 0; p < PERIODS / READINGS; p++) period(p);
            readings[r] = residentKib();
            progress(WARMUP_PERIODS + PERIODS / READINGS * (r + 1));
        }
        double seconds = (System.nanoTime() - start) / 1e9;

        long endKib = readings[READINGS - 1];
        long growth = endKib - warmKib;
        long mainFrames = (long) PERIODS * FRAMES_PER_PERIOD;
        System.out.printf("gsmbridge soak on %s %s, -Xcheck:jni%n", System.getProperty("java.vm.name"),
                System.getProperty("java.vm.version"));
        System.out.printf("  %,d open periods after %,d of warm-up; frames %,d each way (%,d encoded and %,d"
                + " decoded in all), %.1f s%n", PERIODS, WARMUP_PERIODS, mainFrames, framesEncoded, framesDecoded,
                seconds);
        System.out.printf("  resident memory (VmRSS), KiB: after warm-up %,d", warmKib);
        for (int r = 0; r < READINGS; r++) {
            System.out.printf("; after %,d %,d", PERIODS / READINGS * (r + 1), readings[r]);
        }
        System.out.printf("%n  end minus warm-up: %+,d KiB (margin %,d KiB: %.1f bytes per open period)%n", growth,
                MARGIN_KIB, MARGIN_KIB * 1024.0 / PERIODS);
        System.out.printf("  open periods coding other bytes or samples than the first: %,d%n", differingPeriods);
        System.out.printf("  calls with a wrong result or exception: %,d (expected exceptions seen: %,d)%n",
                wrongResults, exceptionsRaised);

        boolean memoryFlat = growth <= MARGIN_KIB;
        boolean ok = memoryFlat && differingPeriods == 0 && wrongResults == 0;
        System.out.printf("  verdict: %s%n", ok ? "PASS" : "FAIL"
                + (memoryFlat ? "" : " (resident memory grew beyond the margin)")
                + (differingPeriods == 0 ? "" : " (open periods differ)")
                + (wrongResults == 0 ? "" : " (wrong results)"));
        return ok;
    }

    /** One open period: ten frames each way, with the calls varied by its number. */
    void period(int p) {
        AudioCodec.open();
        boolean nested = p % 4 == 1;
        if (nested) expect(0, AudioCodec.open());
        if (p % 2 == 0) {
            for (int f = 0; f < FRAMES_PER_PERIOD; f++) {
                expect(FRAME_BYTES, AudioCodec.encode(pcm, f * FRAME_SAMPLES, frame, FRAME_SAMPLES));
                System.arraycopy(frame, 0, frames, f * FRAME_BYTES, FRAME_BYTES);
            }
        } else {
            expect(PERIOD_BYTES, AudioCodec.encode(pcm, 0, frames, PERIOD_SAMPLES));
        }
        framesEncoded += FRAMES_PER_PERIOD;
        // Nested closes leave the codec and its history as they were.
        if (nested) AudioCodec.close();
        for (int f = 0; f < FRAMES_PER_PERIOD; f++) {
            System.arraycopy(referenceFrames, f * FRAME_BYTES, frame, 0, FRAME_BYTES);
            expect(FRAME_SAMPLES, AudioCodec.decode(frame, block, FRAME_BYTES));
            System.arraycopy(block, 0, samples, f * FRAME_SAMPLES, FRAME_SAMPLES);
        }
        framesDecoded += FRAMES_PER_PERIOD;
        if (!Arrays.equals(frames, referenceFrames) || !Arrays.equals(samples, referenceSamples)) differingPeriods++;

        if (p % 100 == 99) {
            // Accesses outside the arrays, after the period's frames are checked.
            expectThrows(() -> AudioCodec.encode(pcm, 0, shortFrame, FRAME_SAMPLES));
            expectThrows(() -> AudioCodec.encode(pcm, -1, frame, FRAME_SAMPLES));
            expectThrows(() -> AudioCodec.decode(frame, block, -1));
            expectThrows(() -> AudioCodec.decode(shortFrame, block, FRAME_BYTES));
        }
        AudioCodec.close();
        if (p % 100 == 99) {
            expect(0, AudioCodec.encode(pcm, 0, frame, FRAME_SAMPLES));
            expect(0, AudioCodec.decode(frame, block, FRAME_BYTES));
        }
    }

    /** Plain concatenation: printf's formatting, used during the run, grew the resident memory by 3 MB. */
    void progress(int periodsDone) {
        System.out.println("  gsmbridge soak: " + periodsDone + " of " + (WARMUP_PERIODS + PERIODS)
                + " open periods (warm-up included), " + (System.nanoTime() - start) / 1_000_000_000 + " s");
    }

    void expect(int expected, int actual) {
        if (actual != expected) wrongResults++;
    }

    void expectThrows(Runnable call) {
        try {
            call.run();
            wrongResults++;
        } catch (ArrayIndexOutOfBoundsException e) {
            exceptionsRaised++;
        }
    }

    static long residentKib() throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        }
        throw new IOException("no VmRSS in /proc/self/status");
    }
}
