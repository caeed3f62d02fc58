package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;

import android.media.AudioManager;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.function.Function;
import javax.sound.sampled.AudioSystem;
import javax.sound.sampled.Mixer;

/**
 * AudioManager's eight natives as one table of calls, each with the result
 * it gives on Wine's Core Audio with a default playback device. Without one
 * every row gives its native's failure value, -1 or -1.0.
 */
final class VolumeCalls {
    private VolumeCalls() {}

    /** One native with its argument; results are compared with equals, so a float bit for bit. */
    record Call(String name, Function<AudioManager, Number> call, Number withDevice) {
        Number failure() {
            return withDevice instanceof Float ? (Number) (-1.0f) : (Number) (-1);
        }

        @Override
        public String toString() {
            return name;
        }
    }

    /**
     * Levels the range test lets through (two comparisons, below 0.0 and above
     * 1.0): both ends, -0.0, the floats just inside, and any NaN.
     */
    static final float[] ACCEPTED = {
        0.0f, 1.0f, -0.0f, 0.5f, Float.MIN_VALUE, Math.nextDown(1.0f),
        Float.NaN, Float.intBitsToFloat(0xffc00000), Float.intBitsToFloat(0x7f800001),
    };

    /** Levels it refuses: the floats just outside, a little and far outside, the infinities. */
    static final float[] REFUSED = {
        Math.nextUp(1.0f), -Float.MIN_VALUE, -0.1f, 1.1f,
        Float.MAX_VALUE, -Float.MAX_VALUE, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY,
    };

    /**
     * What the getters give on Wine: its freshly activated objects report
     * unmuted and full level, and every call activates its own, so that is
     * what they give whatever was set before (Wine keeps no volume state
     * from one object to the next).
     */
    static List<Call> getters() {
        return List.of(
            new Call("getMuteIAudioEndpointVolume()", AudioManager::getMuteIAudioEndpointVolume, 0),
            new Call("getMasterVolumeLevelScalar()", AudioManager::getMasterVolumeLevelScalar, 1.0f),
            new Call("getMuteISimpleAudioVolume()", AudioManager::getMuteISimpleAudioVolume, 0),
            new Call("getMasterVolumeISimpleAudioVolume()", AudioManager::getMasterVolumeISimpleAudioVolume, 1.0f));
    }

    /**
     * Every setter with every input that matters: 1 for each mute and each
     * accepted level, -1 for each refused level. The endpoint's level set
     * gives 1 too although Wine refuses it (E_NOTIMPL): a setter's 1 says
     * only that the request reached the volume control.
     */
    static List<Call> setters() {
        List<Call> calls = new ArrayList<>();
        for (boolean mute : new boolean[] {true, false}) {
            calls.add(new Call("setMuteIAudioEndpointVolume(" + mute + ")", m -> m.setMuteIAudioEndpointVolume(mute), 1));
            calls.add(new Call("setMuteISimpleAudioVolume(" + mute + ")", m -> m.setMuteISimpleAudioVolume(mute), 1));
        }
        for (float[] levels : new float[][] {ACCEPTED, REFUSED}) {
            int result = levels == ACCEPTED ? 1 : -1;
            for (float level : levels) {
                String arg = level + " (0x" + Integer.toHexString(Float.floatToRawIntBits(level)) + ")";
                calls.add(new Call("setMasterVolumeLevelScalar(" + arg + ")", m -> m.setMasterVolumeLevelScalar(level), result));
                calls.add(new Call("setMasterVolumeISimpleAudioVolume(" + arg + ")",
                    m -> m.setMasterVolumeISimpleAudioVolume(level), result));
            }
        }
        return calls;
    }

    static List<Call> all() {
        List<Call> calls = new ArrayList<>(getters());
        calls.addAll(setters());
        return calls;
    }

    /** Each call of `calls` that does not give `expected` of it, with what it gave. */
    static List<String> mismatches(AudioManager manager, List<Call> calls, Function<Call, Number> expected) {
        List<String> wrong = new ArrayList<>();
        for (Call c : calls) {
            Number got = c.call().apply(manager);
            Number want = expected.apply(c);
            if (!want.equals(got)) wrong.add(c + " gave " + got + ", not " + want);
        }
        return wrong;
    }

    static final int THREADS = 8;
    static final int ROUNDS = 20;

    /**
     * The whole table on THREADS threads at once, ROUNDS times each, every
     * thread starting at another row so that different natives overlap:
     * every call must give what it gives alone, and every thread must come
     * back (nothing ends the process, nothing is thrown).
     */
    static void assertSameFromThreadsAtOnce(Function<Call, Number> expected) throws Exception {
        List<Call> calls = all();
        AudioManager shared = new AudioManager();
        CyclicBarrier start = new CyclicBarrier(THREADS);
        ExecutorService pool = Executors.newFixedThreadPool(THREADS);
        try {
            List<Future<List<String>>> threads = new ArrayList<>();
            for (int t = 0; t < THREADS; t++) {
                List<Call> rotated = new ArrayList<>(calls.subList(t * calls.size() / THREADS, calls.size()));
                rotated.addAll(calls.subList(0, t * calls.size() / THREADS));
                threads.add(pool.submit(() -> {
                    start.await();
                    List<String> wrong = new ArrayList<>();
                    for (int r = 0; r < ROUNDS; r++) wrong.addAll(mismatches(shared, rotated, expected));
                    return wrong;
                }));
            }
            for (Future<List<String>> thread : threads) assertEquals(List.of(), thread.get());
        } finally {
            pool.shutdownNow();
        }
    }

    /**
     * Whether the JDK's own sound system, DirectSound over the same Wine Core
     * Audio, lists a playback device (DirectSound names its mixers "...
     * Playback"): a witness, apart from the DLL, of the ALSA configuration
     * the test runs under. Only the list is asked for: opening a mixer runs
     * JDK natives that -Xcheck:jni warns about. Asked on a thread of its own,
     * whose COM the JDK may initialise, so the test's threads stay as they
     * were.
     */
    static void assertJdkSeesPlaybackDevice(boolean present) throws Exception {
        List<String> playback = new ArrayList<>();
        Thread asker = new Thread(() -> {
            for (Mixer.Info mixer : AudioSystem.getMixerInfo()) {
                if (mixer.getDescription().contains("Playback")) playback.add(mixer.getName());
            }
        });
        asker.start();
        asker.join();
        assertEquals(present, !playback.isEmpty(),
            "the JDK's playback mixers " + playback + ": check the test's ALSA_CONFIG_PATH");
    }
}
