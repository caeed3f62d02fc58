package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;

import android.media.AudioManager;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * AudioManager on a Windows JVM under Wine without a default playback device
 * (CTest sets an ALSA configuration with no PCM, so Core Audio's
 * GetDefaultAudioEndpoint fails): every native gives its failure value, for
 * every input, on any number of threads at once.
 */
class AudioManagerWithoutDeviceTest {
    @BeforeAll
    static void wineHasNoPlaybackDevice() throws Exception {
        VolumeCalls.assertJdkSeesPlaybackDevice(false);
    }

    @Test
    void everyNativeGivesTheFailureValueForEveryInput() {
        assertEquals(List.of(), VolumeCalls.mismatches(new AudioManager(), VolumeCalls.all(), VolumeCalls.Call::failure));
    }

    @Test
    void callsFromManyThreadsAtOnceGiveTheFailureValue() throws Exception {
        VolumeCalls.assertSameFromThreadsAtOnce(VolumeCalls.Call::failure);
    }
}
