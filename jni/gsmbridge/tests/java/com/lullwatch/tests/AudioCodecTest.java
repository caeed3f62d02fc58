package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.lullwatch.AudioCodec;
import java.lang.management.ManagementFactory;
import java.util.Arrays;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** AudioCodec on the real JVM; every test leaves the process-wide codec closed. */
class AudioCodecTest {

    static short[] tone(int samples) {
        short[] pcm = new short[samples];
        for (int i = 0; i < samples; i++) {
            pcm[i] = (short) (6000 * Math.sin(2 * Math.PI * 440 * i / 8000.0) + 2000 * Math.sin(i * 0.37));
        }
        return pcm;
    }

    static byte[] filled(int length, int value) {
        byte[] a = new byte[length];
        Arrays.fill(a, (byte) value);
        return a;
    }

    @Test
    void theJvmChecksEveryJniCall() {
        assertTrue(ManagementFactory.getRuntimeMXBean().getInputArguments().contains("-Xcheck:jni"));
    }

    @Test
    void closedCodecReturnsZeroAndLeavesArraysAlone() {
        short[] pcm = tone(160);
        byte[] gsm = filled(33, 5);
        assertEquals(0, AudioCodec.encode(pcm, 0, gsm, 160));
        assertEquals(0, AudioCodec.decode(gsm, pcm, 33));
        assertArrayEquals(filled(33, 5), gsm);
        assertArrayEquals(tone(160), pcm);
    }

    @Test
    void nestedOpensKeepTheCodecOpenUntilTheLastClose() {
        byte[] gsm = new byte[33];
        assertEquals(0, AudioCodec.open());
        assertEquals(0, AudioCodec.open());
        AudioCodec.close();
        assertEquals(33, AudioCodec.encode(tone(160), 0, gsm, 160));
        AudioCodec.close();
        assertEquals(0, AudioCodec.encode(tone(160), 0, gsm, 160));
        AudioCodec.close(); // unmatched: stays closed, and the next open opens
        assertEquals(0, AudioCodec.open());
        assertEquals(33, AudioCodec.encode(tone(160), 0, gsm, 160));
        AudioCodec.close();
    }

    @ParameterizedTest
    @CsvSource({"160, 33", "320, 66", "161, 66", "0, 0", "-160, 0"})
    void encodeWritesOneFramePerStartedBlock(int count, int expected) {
        byte[] gsm = filled(70, 9);
        AudioCodec.open();
        try {
            assertEquals(expected, AudioCodec.encode(tone(320), 0, gsm, count));
        } finally {
            AudioCodec.close();
        }
        for (int i = 0; i < 70; i++) {
            if (i >= expected) assertEquals(9, gsm[i], "byte " + i);
        }
        for (int f = 0; f < expected / 33; f++) assertEquals(0xD0, gsm[33 * f] & 0xF0);
    }

    @Test
    void encodeReadsFromTheFirstIndexAndWritesFromZero() {
        short[] speech = tone(320);
        short[] shifted = new short[325];
        System.arraycopy(speech, 0, shifted, 5, 320);
        byte[] plain = new byte[66];
        byte[] fromFive = new byte[66];
        AudioCodec.open();
        AudioCodec.encode(speech, 0, plain, 320);
        AudioCodec.close();
        AudioCodec.open();
        AudioCodec.encode(shifted, 5, fromFive, 320);
        AudioCodec.close();
        assertArrayEquals(plain, fromFive);
    }

    @ParameterizedTest
    @CsvSource({"33, 160", "0, 0", "20, 0", "66, 320", "70, 320"})
    void decodeCodesWholeFramesOnly(int count, int expected) {
        byte[] frames = new byte[70];
        short[] pcm = new short[400];
        Arrays.fill(pcm, (short) 3);
        AudioCodec.open();
        try {
            AudioCodec.encode(tone(320), 0, frames, 320);
            assertEquals(expected, AudioCodec.decode(frames, pcm, count));
        } finally {
            AudioCodec.close();
        }
        for (int i = expected; i < 400; i++) assertEquals(3, pcm[i], "sample " + i);
    }

    @Test
    void decodingFrameByFrameEqualsDecodingThemAllInOneCall() {
        byte[] frames = new byte[330];
        AudioCodec.open();
        AudioCodec.encode(tone(1600), 0, frames, 1600);
        AudioCodec.close();

        short[] oneByOne = new short[1600];
        AudioCodec.open();
        try {
            short[] pcm = new short[160];
            for (int f = 0; f < 10; f++) {
                assertEquals(160, AudioCodec.decode(Arrays.copyOfRange(frames, 33 * f, 33 * f + 33), pcm, 33));
                System.arraycopy(pcm, 0, oneByOne, 160 * f, 160);
            }
        } finally {
            AudioCodec.close();
        }
        short[] allAtOnce = new short[1600];
        AudioCodec.open();
        try {
            assertEquals(1600, AudioCodec.decode(frames, allAtOnce, 330));
        } finally {
            AudioCodec.close();
        }
        assertArrayEquals(oneByOne, allAtOnce);
    }

    @Test
    void outOfBoundsAccessThrowsAndLeavesTheCodecUsable() {
        AudioCodec.open();
        try {
            byte[] gsm = filled(66, 9);
            assertThrows(ArrayIndexOutOfBoundsException.class, () -> AudioCodec.encode(tone(200), 0, gsm, 320));
            assertEquals(9, gsm[33], "no second frame written");
            assertThrows(ArrayIndexOutOfBoundsException.class, () -> AudioCodec.encode(tone(320), -1, gsm, 160));
            assertThrows(ArrayIndexOutOfBoundsException.class, () -> AudioCodec.encode(tone(320), 0, new byte[32], 160));
            assertThrows(ArrayIndexOutOfBoundsException.class,
                    () -> AudioCodec.encode(tone(320), Integer.MAX_VALUE - 100, gsm, Integer.MAX_VALUE));
            short[] pcm = new short[200];
            assertThrows(ArrayIndexOutOfBoundsException.class, () -> AudioCodec.decode(new byte[40], pcm, 66));
            assertThrows(ArrayIndexOutOfBoundsException.class, () -> AudioCodec.decode(new byte[66], pcm, -1));
            assertThrows(ArrayIndexOutOfBoundsException.class, () -> AudioCodec.decode(new byte[66], pcm, 66));
            assertEquals(33, AudioCodec.encode(tone(160), 0, gsm, 160));
            assertEquals(160, AudioCodec.decode(gsm, pcm, 33));
        } finally {
            AudioCodec.close();
        }
    }

    @Test
    void aNullArrayThatTheCallWouldTouchThrowsNullPointerException() {
        byte[] fresh = new byte[33];
        AudioCodec.open();
        AudioCodec.encode(tone(160), 0, fresh, 160);
        AudioCodec.close();

        byte[] gsm = filled(33, 9);
        short[] pcm = new short[160];
        Arrays.fill(pcm, (short) 3);
        short[] untouched = pcm.clone();
        AudioCodec.open();
        try {
            assertThrows(NullPointerException.class, () -> AudioCodec.encode(null, 0, gsm, 160));
            assertThrows(NullPointerException.class, () -> AudioCodec.encode(tone(160), 0, null, 160));
            assertThrows(NullPointerException.class, () -> AudioCodec.decode(null, pcm, 33));
            assertThrows(NullPointerException.class, () -> AudioCodec.decode(fresh, null, 33));
            assertThrows(NullPointerException.class, () -> AudioCodec.decode(null, pcm, -1));
            assertArrayEquals(filled(33, 9), gsm);
            assertArrayEquals(untouched, pcm);
            // Nulls that the call does not touch change nothing.
            assertEquals(0, AudioCodec.encode(null, 0, null, 0));
            assertEquals(0, AudioCodec.encode(null, 0, null, -160));
            assertEquals(0, AudioCodec.decode(null, null, 0));
            assertEquals(0, AudioCodec.decode(null, null, 32));
            // Nothing was coded: the encoder is still where a fresh open leaves it.
            assertEquals(33, AudioCodec.encode(tone(160), 0, gsm, 160));
            assertArrayEquals(fresh, gsm);
        } finally {
            AudioCodec.close();
        }
        assertEquals(0, AudioCodec.encode(null, 0, null, 160));
        assertEquals(0, AudioCodec.decode(null, null, 33));
    }
}
