package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;

import android.media.AudioManager;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * AudioManager on a Windows JVM under Wine with a default playback device
 * (CTest sets an ALSA configuration whose default PCM is the null device).
 * Wine keeps no state between calls, so no set reads back here: these prove
 * each native's result; round trips are proven on the recording fake.
 */
class AudioManagerWithDeviceTest {
    final AudioManager manager = new AudioManager();

    @BeforeAll
    static void wineHasAPlaybackDevice() throws Exception {
        VolumeCalls.assertJdkSeesPlaybackDevice(true);
    }

    @Test
    void everyNativeGivesItsResultForEveryInput() {
        assertEquals(List.of(), VolumeCalls.mismatches(manager, VolumeCalls.all(), VolumeCalls.Call::withDevice));
    }

    @Test
    void gettersGiveWhatThePlatformReportsWhateverWasSetBefore() {
        // A getter that gave back what was last set, or any value of its own,
        // would differ from Wine's fresh objects after one of these.
        List<String> wrong = new ArrayList<>();
        for (VolumeCalls.Call set : VolumeCalls.setters()) {
            set.call().apply(manager);
            for (String w : VolumeCalls.mismatches(manager, VolumeCalls.getters(), VolumeCalls.Call::withDevice)) {
                wrong.add(w + " after " + set);
            }
        }
        assertEquals(List.of(), wrong);
    }

    @Test
    void callsFromManyThreadsAtOnceGiveWhatOneThreadGets() throws Exception {
        VolumeCalls.assertSameFromThreadsAtOnce(VolumeCalls.Call::withDevice);
    }
}
