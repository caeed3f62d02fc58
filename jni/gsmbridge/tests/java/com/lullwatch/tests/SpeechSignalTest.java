package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import com.lullwatch.demo.SpeechSignal;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import org.junit.jupiter.api.Test;

/**
 * The Java programs (demo, bench, soak, JVM tests) and the native ones code one
 * speech signal: host-java's SpeechSignal gives the samples of the C++ one,
 * written out by the program that lullwatch.speechSignalDump names.
 */
class SpeechSignalTest {
    @Test
    void javaSignalIsTheNativeOneSampleForSample() throws Exception {
        int samples = 30 * 8000;  // many syllables, pauses and glides of the pitch
        Process dump = new ProcessBuilder(System.getProperty("lullwatch.speechSignalDump"), String.valueOf(samples))
                .redirectError(ProcessBuilder.Redirect.INHERIT)
                .start();
        byte[] raw = dump.getInputStream().readAllBytes();
        assertEquals(0, dump.waitFor());
        assertEquals(2 * samples, raw.length);
        short[] fromCpp = new short[samples];
        ByteBuffer.wrap(raw).order(ByteOrder.LITTLE_ENDIAN).asShortBuffer().get(fromCpp);
        assertArrayEquals(fromCpp, SpeechSignal.generate(samples));
    }
}
