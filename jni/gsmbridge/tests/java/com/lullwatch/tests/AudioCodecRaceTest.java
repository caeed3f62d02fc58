package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.lullwatch.AudioCodec;
import com.lullwatch.demo.SpeechSignal;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.RepeatedTest;

/**
 * Threads that call without ordering their opens and closes against other
 * calls: the JVM lives, every call gives whole frames or nothing, and balanced
 * opens and closes leave the codec closed.
 */
class AudioCodecRaceTest {
    static final short[] FRAME = SpeechSignal.generate(160);
    static final ExecutorService THREADS = Executors.newCachedThreadPool();

    @AfterAll
    static void stopThreads() {
        THREADS.shutdownNow();
    }

    /** Runs each task on a thread of its own, all started together. */
    static void together(List<Runnable> tasks) throws Exception {
        CyclicBarrier start = new CyclicBarrier(tasks.size());
        List<Future<?>> running = new ArrayList<>();
        for (Runnable task : tasks) {
            running.add(THREADS.submit(() -> {
                start.await();
                task.run();
                return null;
            }));
        }
        for (Future<?> f : running) f.get();
    }

    static boolean closed() {
        return AudioCodec.encode(new short[160], 0, new byte[33], 160) == 0;
    }

    @RepeatedTest(5)
    void threadsEachOpeningCodingAndClosing() throws Exception {
        Runnable loop = () -> {
            byte[] frame = new byte[33];
            short[] pcm = new short[160];
            for (int i = 0; i < 2000; i++) {
                AudioCodec.open();
                int encoded = AudioCodec.encode(FRAME, 0, frame, 160);
                int decoded = AudioCodec.decode(frame, pcm, 33);
                AudioCodec.close();
                assertEquals(33, encoded);
                assertEquals(160, decoded);
            }
        };
        together(List.of(loop, loop));
        assertTrue(closed());
    }

    @RepeatedTest(5)
    void balancedOpensAndClosesOnFourThreadsLeaveTheCodecClosed() throws Exception {
        Runnable pairs = () -> {
            for (int i = 0; i < 50_000; i++) {
                AudioCodec.open();
                AudioCodec.close();
            }
        };
        together(List.of(pairs, pairs, pairs, pairs));
        assertTrue(closed());
        AudioCodec.open();
        assertFalse(closed());
        AudioCodec.close();
        assertTrue(closed());
    }

    @RepeatedTest(5)
    void codingBesideTwoThreadsOpeningAndClosing() throws Exception {
        AtomicBoolean coding = new AtomicBoolean(true);
        Runnable coder = () -> {
            byte[] frame = new byte[33];
            short[] pcm = new short[160];
            try {
                for (int i = 0; i < 5000; i++) {
                    int encoded = AudioCodec.encode(FRAME, 0, frame, 160);
                    int decoded = AudioCodec.decode(frame, pcm, 33);
                    assertTrue(encoded == 0 || encoded == 33, "encode gave " + encoded);
                    assertTrue(decoded == 0 || decoded == 160, "decode gave " + decoded);
                }
            } finally {
                coding.set(false);
            }
        };
        Runnable pairs = () -> {
            while (coding.get()) {
                AudioCodec.open();
                AudioCodec.close();
            }
        };
        together(List.of(coder, pairs, pairs));
        assertTrue(closed());
    }
}
