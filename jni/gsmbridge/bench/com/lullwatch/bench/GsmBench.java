package com.lullwatch.bench;

import static com.lullwatch.demo.GsmDemo.FRAME_BYTES;
import static com.lullwatch.demo.GsmDemo.FRAME_SAMPLES;
import static com.lullwatch.demo.GsmDemo.RATE;

import com.lullwatch.AudioCodec;
import com.lullwatch.demo.SpeechSignal;
import java.util.Arrays;
import java.util.List;
import java.util.function.ToLongFunction;
import org.tritonus.lowlevel.gsm.Encoder;
import org.tritonus.lowlevel.gsm.GSMDecoder;
import org.tritonus.lowlevel.gsm.InvalidGSMFrameException;

/**
 * Frames per second of GSM 06.10 encode and decode through AudioCodec, set
 * against spandsp and libgsm called from C in this same process and against
 * Tritonus's pure-Java coder, all on the same frames.
 */
public final class GsmBench {
    static {
        System.loadLibrary("gsmbench");
    }

    static final int SPANDSP = 0;  // codec numbers of gsm_bench.c
    static final int LIBGSM = 1;
    static final int FRAMES = 3000;  // 60 s of audio per timed run
    static final int BATCH = 50;  // frames per encode call on the batched path
    static final int WARMUP_ROUNDS = 10;
    static final int ROUNDS = 31;
    static final double GOAL = 0.95;

    /** The C loops over `count` frames with a fresh coder; each returns the nanoseconds of its loop alone. */
    static native long encodeDirect(int codec, short[] pcm, byte[] frames, int count);

    static native long decodeDirect(int codec, byte[] frames, short[] pcm, int count);

    /** The array-region calls that AudioCodec makes per frame, with no coding; nanoseconds. */
    static native long encodeCopies(short[] pcm, byte[] frames, int count);

    static native long decodeCopies(byte[] frames, short[] pcm, int count);

    static final short[] PCM = SpeechSignal.generate(FRAMES * FRAME_SAMPLES);
    static final byte[] GSM = new byte[FRAMES * FRAME_BYTES];  // spandsp's frames: every decoder's input

    /** One way of coding all frames, timed once per round; its output stays for the cross-check. */
    static final class Path {
        final String name;
        final ToLongFunction<Path> run;
        final byte[] frames = new byte[FRAMES * FRAME_BYTES];
        final short[] samples = new short[FRAMES * FRAME_SAMPLES];
        final long[] nanos = new long[ROUNDS];

        Path(String name, ToLongFunction<Path> run) {
            this.name = name;
            this.run = run;
        }

        double nanosPerFrame() {
            return median(Arrays.stream(nanos).asDoubleStream().toArray()) / FRAMES;
        }

        double framesPerSecond() {
            return 1e9 / nanosPerFrame();
        }

        /** Speed relative to another path, from runs next to each other in time, so drift cancels. */
        double relativeTo(Path other) {
            double[] ratios = new double[ROUNDS];
            for (int r = 0; r < ROUNDS; r++) ratios[r] = (double) other.nanos[r] / nanos[r];
            return median(ratios);
        }
    }

    public static void main(String[] args) {
        encodeDirect(SPANDSP, PCM, GSM, FRAMES);

        Path jniEncode = new Path("AudioCodec (JNI), 1 frame per call", GsmBench::jniEncode);
        Path batchEncode = new Path("AudioCodec (JNI), " + BATCH + " frames per call", GsmBench::batchEncode);
        Path spandspEncode = new Path("spandsp, direct from C", p -> encodeDirect(SPANDSP, PCM, p.frames, FRAMES));
        Path libgsmEncode = new Path("libgsm, direct from C", p -> encodeDirect(LIBGSM, PCM, p.frames, FRAMES));
        Path tritonusEncode = new Path("Tritonus, pure Java", GsmBench::tritonusEncode);
        Path jniDecode = new Path(jniEncode.name, GsmBench::jniDecode);
        Path spandspDecode = new Path(spandspEncode.name, p -> decodeDirect(SPANDSP, GSM, p.samples, FRAMES));
        Path libgsmDecode = new Path(libgsmEncode.name, p -> decodeDirect(LIBGSM, GSM, p.samples, FRAMES));
        Path tritonusDecode = new Path(tritonusEncode.name, GsmBench::tritonusDecode);
        // Where the JNI path's time beyond the codec goes: the call itself (no
        // frame to code), and the array-region calls it makes for each frame.
        Path encodeCall = new Path("encode call", p -> timedOpen(() -> {
            for (int f = 0; f < FRAMES; f++) AudioCodec.encode(PCM, 0, p.frames, 0);
        }));
        Path decodeCall = new Path("decode call", p -> timedOpen(() -> {
            for (int f = 0; f < FRAMES; f++) AudioCodec.decode(GSM, p.samples, 0);
        }));
        Path encodeRegions = new Path("encode regions", p -> encodeCopies(PCM, p.frames, FRAMES));
        Path decodeRegions = new Path("decode regions", p -> decodeCopies(GSM, p.samples, FRAMES));

        List<Path> all = List.of(jniEncode, batchEncode, spandspEncode, libgsmEncode, tritonusEncode,
                jniDecode, spandspDecode, libgsmDecode, tritonusDecode,
                encodeCall, decodeCall, encodeRegions, decodeRegions);
        for (int round = 0; round < WARMUP_ROUNDS; round++) {
            for (Path p : all) p.run.applyAsLong(p);
        }
        // Interleaved, so that drift of the machine's speed hits every path alike.
        for (int round = 0; round < ROUNDS; round++) {
            for (Path p : all) p.nanos[round] = p.run.applyAsLong(p);
        }

        System.out.printf("gsmbridge benchmark: %d frames (%d s of speech-like audio) per run, %d runs after %d"
                + " warm-up rounds%n", FRAMES, FRAMES * FRAME_SAMPLES / RATE, ROUNDS, WARMUP_ROUNDS);
        System.out.printf("medians; ratios from runs side by side; %s %s, %d CPUs%n%n",
                System.getProperty("java.vm.name"), System.getProperty("java.vm.version"),
                Runtime.getRuntime().availableProcessors());
        System.out.printf("  %-38s %16s %16s%n", "", "encode frames/s", "decode frames/s");
        row(jniEncode, jniDecode);
        row(batchEncode, null);
        row(spandspEncode, spandspDecode);
        row(libgsmEncode, libgsmDecode);
        row(tritonusEncode, tritonusDecode);

        double encode1 = jniEncode.relativeTo(spandspEncode);
        double encodeBatch = batchEncode.relativeTo(spandspEncode);
        double decode1 = jniDecode.relativeTo(spandspDecode);
        System.out.printf("%n  JNI path / direct spandsp: encode %.3f (1 frame per call), %.3f (%d frames per call);"
                + " decode %.3f%n", encode1, encodeBatch, BATCH, decode1);
        System.out.printf("  per frame, ns: %12s %8s%n", "encode", "decode");
        System.out.printf("    JNI path beyond direct spandsp %7.0f %8.0f%n",
                spandspEncode.nanosPerFrame() * (1 / encode1 - 1), spandspDecode.nanosPerFrame() * (1 / decode1 - 1));
        System.out.printf("    of which the call itself      %8.0f %8.0f%n",
                encodeCall.nanosPerFrame(), decodeCall.nanosPerFrame());
        System.out.printf("    and its array-region calls    %8.0f %8.0f%n%n",
                encodeRegions.nanosPerFrame(), decodeRegions.nanosPerFrame());

        // What a difference from spandsp means. GSM 06.10 fixes its arithmetic bit for bit, and spandsp and
        // libgsm both follow the reference; Tritonus is a coder of its own.
        String jni = "gsmbridge must code exactly as spandsp";
        String libgsm = "libgsm follows GSM 06.10's reference bit for bit, as spandsp does: one of them strays";
        String tritonus = "Tritonus is a different coder, not bit-exact with GSM 06.10's reference";
        int jniEncodeDiffering = differingFrames(jniEncode.frames, spandspEncode.frames, FRAME_BYTES);
        int batchDiffering = differingFrames(batchEncode.frames, spandspEncode.frames, FRAME_BYTES);
        int jniDecodeDiffering = differingFrames(jniDecode.samples, spandspDecode.samples, FRAME_SAMPLES);
        System.out.println("  cross-check against spandsp's frames and samples, on the same input:");
        crossCheck("encode", jniEncode, jniEncodeDiffering, jni);
        crossCheck("encode", batchEncode, batchDiffering, jni);
        crossCheck("encode", libgsmEncode, differingFrames(libgsmEncode.frames, spandspEncode.frames, FRAME_BYTES),
                libgsm);
        crossCheck("encode", tritonusEncode,
                differingFrames(tritonusEncode.frames, spandspEncode.frames, FRAME_BYTES), tritonus);
        crossCheck("decode", jniDecode, jniDecodeDiffering, jni);
        crossCheck("decode", libgsmDecode,
                differingFrames(libgsmDecode.samples, spandspDecode.samples, FRAME_SAMPLES), libgsm);
        crossCheck("decode", tritonusDecode,
                differingFrames(tritonusDecode.samples, spandspDecode.samples, FRAME_SAMPLES), tritonus);

        boolean fast = Math.min(Math.min(encode1, encodeBatch), decode1) >= GOAL;
        boolean exact = jniEncodeDiffering + batchDiffering + jniDecodeDiffering == 0;
        System.out.printf("%n  goal: JNI path at %.2f or more of direct spandsp for encode and decode: %s%n",
                GOAL, fast ? "met" : "NOT met");
        System.out.printf("  goal: AudioCodec gives spandsp's frames and samples exactly: %s%n",
                exact ? "met" : "NOT met");
    }

    /** One line: the same as spandsp, or how many frames differ and why that can be. */
    static void crossCheck(String way, Path p, int differing, String why) {
        System.out.printf("    %s  %-38s %s%n", way, p.name, differing == 0 ? "the same"
                : "differs in " + differing + " of " + FRAMES + " frames: " + why);
    }

    static void row(Path encode, Path decode) {
        System.out.printf("  %-38s %,16.0f %16s%n", encode.name, encode.framesPerSecond(),
                decode == null ? "-" : String.format("%,.0f", decode.framesPerSecond()));
    }

    static double median(double[] values) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }

    static int differingFrames(Object a, Object b, int frameLength) {
        int n = 0;
        for (int from = 0; from < FRAMES * frameLength; from += frameLength) {
            int to = from + frameLength;
            boolean same = a instanceof byte[]
                    ? Arrays.equals((byte[]) a, from, to, (byte[]) b, from, to)
                    : Arrays.equals((short[]) a, from, to, (short[]) b, from, to);
            if (!same) n++;
        }
        return n;
    }

    /** Times the loop in an open period of its own, so every run starts from the codec's initial state. */
    static long timedOpen(Runnable loop) {
        AudioCodec.open();
        try {
            long start = System.nanoTime();
            loop.run();
            return System.nanoTime() - start;
        } finally {
            AudioCodec.close();
        }
    }

    static long jniEncode(Path p) {
        byte[] frame = new byte[FRAME_BYTES];
        return timedOpen(() -> {
            for (int f = 0; f < FRAMES; f++) {
                AudioCodec.encode(PCM, f * FRAME_SAMPLES, frame, FRAME_SAMPLES);
                System.arraycopy(frame, 0, p.frames, f * FRAME_BYTES, FRAME_BYTES);
            }
        });
    }

    static long batchEncode(Path p) {
        byte[] batch = new byte[BATCH * FRAME_BYTES];
        return timedOpen(() -> {
            for (int f = 0; f < FRAMES; f += BATCH) {
                AudioCodec.encode(PCM, f * FRAME_SAMPLES, batch, BATCH * FRAME_SAMPLES);
                System.arraycopy(batch, 0, p.frames, f * FRAME_BYTES, batch.length);
            }
        });
    }

    static long jniDecode(Path p) {
        byte[] frame = new byte[FRAME_BYTES];
        short[] block = new short[FRAME_SAMPLES];
        return timedOpen(() -> {
            for (int f = 0; f < FRAMES; f++) {
                System.arraycopy(GSM, f * FRAME_BYTES, frame, 0, FRAME_BYTES);
                AudioCodec.decode(frame, block, FRAME_BYTES);
                System.arraycopy(block, 0, p.samples, f * FRAME_SAMPLES, FRAME_SAMPLES);
            }
        });
    }

    static long tritonusEncode(Path p) {
        short[] block = new short[FRAME_SAMPLES];
        byte[] frame = new byte[FRAME_BYTES];
        long start = System.nanoTime();
        Encoder encoder = new Encoder();
        for (int f = 0; f < FRAMES; f++) {
            System.arraycopy(PCM, f * FRAME_SAMPLES, block, 0, FRAME_SAMPLES);
            encoder.encode(block, frame);
            System.arraycopy(frame, 0, p.frames, f * FRAME_BYTES, FRAME_BYTES);
        }
        return System.nanoTime() - start;
    }

    static long tritonusDecode(Path p) {
        byte[] pcmBytes = new byte[2 * FRAME_SAMPLES];
        long start = System.nanoTime();
        GSMDecoder decoder = new GSMDecoder();
        try {
            for (int f = 0; f < FRAMES; f++) {
                decoder.decode(GSM, f * FRAME_BYTES, pcmBytes, 0, true);
                for (int i = 0; i < FRAME_SAMPLES; i++) {
                    p.samples[f * FRAME_SAMPLES + i] = (short) (pcmBytes[2 * i] << 8 | pcmBytes[2 * i + 1] & 0xFF);
                }
            }
        } catch (InvalidGSMFrameException e) {
            throw new IllegalStateException("Tritonus rejected a frame spandsp made", e);
        }
        return System.nanoTime() - start;
    }
}
