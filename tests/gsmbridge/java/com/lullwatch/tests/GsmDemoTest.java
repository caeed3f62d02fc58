package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.lullwatch.demo.GsmDemo;
import com.lullwatch.demo.Resampler;
import com.lullwatch.demo.SpeechSignal;
import com.lullwatch.demo.Wav;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The GSM demo's WAV input checks and one round trip through gsmbridge. */
class GsmDemoTest {
    static final short[] SPEECH = SpeechSignal.generate(4000);  // 25 frames
    static final byte[] PCM_DATA = le16(SPEECH);
    static final byte[] GOOD = riff(fmt(1, 1, 8000, 16), chunk("data", PCM_DATA));

    @TempDir
    Path dir;

    static Stream<Arguments> badInputs() {
        return Stream.of(
                Arguments.of("empty", new byte[0], "empty file"),
                Arguments.of("not RIFF", "hello, not a wave file".getBytes(StandardCharsets.US_ASCII),
                        "not a WAV file (no RIFF/WAVE header)"),
                Arguments.of("RIFF of another kind", riffOf("AVI ", fmt(1, 1, 8000, 16)),
                        "not a WAV file (no RIFF/WAVE header)"),
                Arguments.of("truncated RIFF header", Arrays.copyOf(GOOD, 10),
                        "truncated: RIFF header cut off after 10 bytes"),
                Arguments.of("truncated chunk header", Arrays.copyOf(GOOD, 16),
                        "truncated: chunk header cut off at byte 12"),
                Arguments.of("truncated fmt chunk", Arrays.copyOf(GOOD, 30),
                        "truncated: 'fmt ' chunk declares 16 bytes, 10 present"),
                Arguments.of("truncated data chunk", Arrays.copyOf(GOOD, 1044),
                        "truncated: 'data' chunk declares 8000 bytes, 1000 present"),
                Arguments.of("half a sample", riff(fmt(1, 1, 8000, 16), chunk("data", new byte[3])),
                        "truncated: data chunk of 3 bytes ends inside a sample"),
                Arguments.of("no data chunk", riff(fmt(1, 1, 8000, 16)), "no data chunk"),
                Arguments.of("no fmt chunk", riff(chunk("data", PCM_DATA)), "no fmt chunk"),
                Arguments.of("short fmt chunk", riff(chunk("fmt ", new byte[14]), chunk("data", PCM_DATA)),
                        "fmt chunk of 14 bytes, too short"),
                Arguments.of("empty data", riff(fmt(1, 1, 8000, 16), chunk("data", new byte[0])),
                        "no samples (empty data chunk)"),
                Arguments.of("wrong rate, stereo", riff(fmt(1, 2, 44100, 16), chunk("data", PCM_DATA)),
                        "44100 Hz stereo 16-bit PCM"),
                Arguments.of("wrong rate", riff(fmt(1, 1, 16000, 16), chunk("data", PCM_DATA)),
                        "16000 Hz mono 16-bit PCM"),
                Arguments.of("stereo", riff(fmt(1, 2, 8000, 16), chunk("data", PCM_DATA)),
                        "8000 Hz stereo 16-bit PCM"),
                Arguments.of("8-bit", riff(fmt(1, 1, 8000, 8), chunk("data", PCM_DATA)),
                        "8000 Hz mono 8-bit PCM"),
                Arguments.of("mu-law", riff(fmt(7, 1, 8000, 8), chunk("data", PCM_DATA)),
                        "8000 Hz mono 8-bit mu-law"),
                Arguments.of("float", riff(fmt(3, 1, 8000, 32), chunk("data", PCM_DATA)),
                        "8000 Hz mono 32-bit IEEE float"),
                Arguments.of("extensible float", riff(extensible(3, 32), chunk("data", PCM_DATA)),
                        "8000 Hz mono 32-bit IEEE float"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badInputs")
    void badInputGetsOneLineAndLeavesNoOutput(String name, byte[] file, String found) throws IOException {
        Path input = dir.resolve("input.wav");
        Files.write(input, file);
        Run run = demo(input.toString());
        assertEquals(1, run.status);
        assertEquals(input + ": " + found + "; need 8000 Hz mono 16-bit PCM WAV" + System.lineSeparator(), run.err);
        assertEquals("", run.out);
        assertFalse(Files.exists(dir.resolve("out")), "output folder made");
    }

    static Stream<Arguments> goodLayouts() {
        byte[] unknownOdd = {1, 2, 3};
        return Stream.of(
                Arguments.of("canonical", GOOD),
                Arguments.of("data first, odd unknown chunk padded",
                        riff(chunk("data", PCM_DATA), chunk("LIST", unknownOdd), fmt(1, 1, 8000, 16))),
                Arguments.of("extensible PCM", riff(extensible(1, 16), chunk("data", PCM_DATA))),
                Arguments.of("streamed RIFF size, trailing bytes", withRiffSize(concat(GOOD, new byte[5]), -1)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("goodLayouts")
    void readsTheSamplesOfEveryLayout(String name, byte[] file) throws Exception {
        Wav wav = Wav.parse(file);
        assertTrue(wav.is(Wav.PCM, 1, 8000, 16), wav.describe());
        assertArrayEquals(SPEECH, wav.samples16());
    }

    @Test
    void roundTripWritesFramesAndADecodedWav() throws Exception {
        short[] speech = Arrays.copyOf(SPEECH, 3900);  // a partial last frame
        Path input = dir.resolve("talk.wav");
        Files.write(input, riff(chunk("data", le16(speech)), chunk("LIST", new byte[] {7}), fmt(1, 1, 8000, 16)));

        Run run = demo(input.toString());
        assertEquals(0, run.status, run.err);
        assertTrue(run.out.contains("25 frames, 825 bytes"), run.out);

        byte[] gsm = Files.readAllBytes(dir.resolve("out/talk.gsm"));
        assertEquals(25 * 33, gsm.length);
        for (int f = 0; f < 25; f++) assertEquals(0xD0, gsm[33 * f] & 0xF0, "frame " + f);
        Wav decoded = Wav.read(dir.resolve("out/talk.decoded.wav"));
        assertTrue(decoded.is(Wav.PCM, 1, 8000, 16), decoded.describe());
        short[] samples = decoded.samples16();
        assertEquals(speech.length, samples.length);
        // A byte-order or alignment slip would leave noise louder than the signal.
        assertTrue(GsmDemo.snr(speech, samples) > 6, "SNR " + GsmDemo.snr(speech, samples));
        try (Stream<Path> files = Files.list(dir.resolve("out"))) {
            assertEquals(2, files.count(), "only the two outputs, no leftovers");
        }
    }

    @Test
    void resamplingKeepsTheBandAndRemovesWhatWouldFoldIntoIt() {
        assertEquals(1.0, rms(Resampler.resample(tone(1000, 22050), 22050, 8000)) / rms(tone(1000, 8000)), 0.01);
        // 5 kHz would fold to 3 kHz at 8 kHz without the low-pass.
        assertTrue(rms(Resampler.resample(tone(5000, 22050), 22050, 8000)) < rms(tone(1000, 8000)) * 1e-3);
    }

    record Run(int status, String out, String err) {}

    Run demo(String input) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        int status = GsmDemo.run(new String[] {"-o", dir.resolve("out").toString(), input},
                new PrintStream(out, true, StandardCharsets.UTF_8), new PrintStream(err, true, StandardCharsets.UTF_8));
        return new Run(status, out.toString(StandardCharsets.UTF_8), err.toString(StandardCharsets.UTF_8));
    }

    static short[] tone(double hz, int rate) {
        short[] s = new short[rate];
        for (int i = 0; i < s.length; i++) s[i] = (short) (10000 * Math.sin(2 * Math.PI * hz * i / rate));
        return s;
    }

    static double rms(short[] s) {
        double sum = 0;
        for (int i = 1000; i < s.length - 1000; i++) sum += (double) s[i] * s[i];  // away from the edges
        return Math.sqrt(sum / (s.length - 2000));
    }

    static byte[] le16(short[] samples) {
        ByteBuffer b = ByteBuffer.allocate(2 * samples.length).order(ByteOrder.LITTLE_ENDIAN);
        b.asShortBuffer().put(samples);
        return b.array();
    }

    static byte[] chunk(String id, byte[] body) {
        ByteBuffer b = ByteBuffer.allocate(8 + body.length + (body.length & 1)).order(ByteOrder.LITTLE_ENDIAN);
        return b.put(id.getBytes(StandardCharsets.US_ASCII)).putInt(body.length).put(body).array();
    }

    static byte[] fmt(int format, int channels, int rate, int bits) {
        return chunk("fmt ", fmtBody(format, channels, rate, bits, 16).array());
    }

    static ByteBuffer fmtBody(int format, int channels, int rate, int bits, int size) {
        int block = channels * bits / 8;
        return ByteBuffer.allocate(size).order(ByteOrder.LITTLE_ENDIAN).putShort((short) format)
                .putShort((short) channels).putInt(rate).putInt(rate * block).putShort((short) block)
                .putShort((short) bits);
    }

    /** WAVE_FORMAT_EXTENSIBLE, mono 8 kHz, with the sub-format's tag leading its GUID. */
    static byte[] extensible(int subFormat, int bits) {
        ByteBuffer b = fmtBody(0xFFFE, 1, 8000, bits, 40);
        b.putShort((short) 22).putShort((short) bits).putInt(4).putShort((short) subFormat);
        return chunk("fmt ", b.array());
    }

    static byte[] riff(byte[]... chunks) {
        return riffOf("WAVE", chunks);
    }

    static byte[] riffOf(String type, byte[]... chunks) {
        byte[] body = concat(type.getBytes(StandardCharsets.US_ASCII), concat(chunks));
        return withRiffSize(concat("RIFF....".getBytes(StandardCharsets.US_ASCII), body), body.length);
    }

    static byte[] withRiffSize(byte[] file, int size) {
        ByteBuffer.wrap(file).order(ByteOrder.LITTLE_ENDIAN).putInt(4, size);
        return file;
    }

    static byte[] concat(byte[]... parts) {
        ByteBuffer b = ByteBuffer.allocate(Arrays.stream(parts).mapToInt(p -> p.length).sum());
        for (byte[] p : parts) b.put(p);
        return b.array();
    }
}
