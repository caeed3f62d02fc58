package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.lullwatch.AudioCodec;
import com.lullwatch.demo.SpeechSignal;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;

/**
 * The one concurrency the codec allows: encode on one thread while decode runs
 * on another. They share only the open count, so each stream must come out as
 * it does when the same work is done one after the other.
 */
class AudioCodecConcurrencyTest {
    static final int FRAMES = 5000;  // 100 s of speech each way, one frame per call
    static final int ROUNDS = 4;

    final short[] speech = SpeechSignal.generate(FRAMES * 160);
    final byte[] framesToDecode = new byte[FRAMES * 33];

    /** What one open period's two streams gave. */
    static final class Output {
        final byte[] encoded = new byte[FRAMES * 33];
        final short[] decoded = new short[FRAMES * 160];
    }

    @Test
    void encodeBesideDecodeGivesWhatTheyGiveOneAfterTheOther() throws Exception {
        // The decoder's input: frames of other audio (the speech reversed), so
        // that swapped states would show.
        short[] reversed = new short[speech.length];
        for (int i = 0; i < speech.length; i++) reversed[i] = speech[speech.length - 1 - i];
        AudioCodec.open();
        try {
            assertEquals(framesToDecode.length, AudioCodec.encode(reversed, 0, framesToDecode, reversed.length));
        } finally {
            AudioCodec.close();
        }

        Output sequential = new Output();
        AudioCodec.open();
        try {
            encodeAll(sequential, null);
            decodeAll(sequential, null);
        } finally {
            AudioCodec.close();
        }

        // Every round must match; in one at least the two threads must have
        // been seen inside each other's run.
        ExecutorService threads = Executors.newFixedThreadPool(2);
        try {
            boolean overlapped = false;
            for (int round = 0; round < ROUNDS; round++) {
                Output concurrent = new Output();
                AtomicInteger encodedFrames = new AtomicInteger();
                AtomicInteger decodedFrames = new AtomicInteger();
                AtomicInteger overlaps = new AtomicInteger();
                CyclicBarrier start = new CyclicBarrier(2);
                AudioCodec.open();
                try {
                    Future<?> encoder = threads.submit(() -> {
                        start.await();
                        encodeAll(concurrent, () -> {
                            encodedFrames.incrementAndGet();
                            int d = decodedFrames.get();
                            if (d > 0 && d < FRAMES) overlaps.incrementAndGet();
                        });
                        return null;
                    });
                    Future<?> decoder = threads.submit(() -> {
                        start.await();
                        decodeAll(concurrent, decodedFrames::incrementAndGet);
                        return null;
                    });
                    encoder.get();
                    decoder.get();
                } finally {
                    AudioCodec.close();
                }
                assertArrayEquals(sequential.encoded, concurrent.encoded, "encoded frames, round " + round);
                assertArrayEquals(sequential.decoded, concurrent.decoded, "decoded samples, round " + round);
                overlapped |= overlaps.get() > 0;
            }
            assertTrue(overlapped, "encode and decode never ran at the same time in " + ROUNDS + " rounds");
        } finally {
            threads.shutdownNow();
        }
    }

    void encodeAll(Output out, Runnable afterFrame) {
        byte[] frame = new byte[33];
        for (int f = 0; f < FRAMES; f++) {
            assertEquals(33, AudioCodec.encode(speech, f * 160, frame, 160));
            System.arraycopy(frame, 0, out.encoded, f * 33, 33);
            if (afterFrame != null) afterFrame.run();
        }
    }

    void decodeAll(Output out, Runnable afterFrame) {
        byte[] frame = new byte[33];
        short[] pcm = new short[160];
        for (int f = 0; f < FRAMES; f++) {
            System.arraycopy(framesToDecode, f * 33, frame, 0, 33);
            assertEquals(160, AudioCodec.decode(frame, pcm, 33));
            System.arraycopy(pcm, 0, out.decoded, f * 160, 160);
            if (afterFrame != null) afterFrame.run();
        }
    }
}
