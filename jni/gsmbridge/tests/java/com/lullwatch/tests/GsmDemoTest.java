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
import java.nio.file.AccessDeniedException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** The GSM demo's WAV input checks, its output failures and one round trip through gsmbridge. */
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
                Arguments.of("half a sample", riff(fmt(1, 1, 8000, 16), chunk("data", new byte[3])),
                        "truncated: data chunk of 3 bytes ends inside a sample"),
                Arguments.of("no data chunk", riff(fmt(1, 1, 8000, 16)), "no data chunk"),
                Arguments.of("no fmt chunk", riff(chunk("data", PCM_DATA)), "no fmt chunk"),
                Arguments.of("data running to the end before any fmt",
                        riff(withSize(chunk("data", PCM_DATA), 0x7FFFF000), fmt(1, 1, 8000, 16)),
                        "truncated: 'data' chunk declares 2147479552 bytes, 8024 present"),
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
        // Another kind of audio gets the command that converts it.
        String convert = found.startsWith("not a WAV") || found.contains(" Hz ")
                ? " (convert it: sox " + input + " -r 8000 -c 1 -b 16 " + dir.resolve("input-8k.wav") + ")" : "";
        assertEquals(input + ": " + found + "; need 8000 Hz mono 16-bit PCM WAV" + convert + System.lineSeparator(),
                run.err);
        assertTrue(run.out.matches("gsmbridge demo, lullwatch natives \\S+\\R"), run.out);
        assertFalse(Files.exists(dir.resolve("out")), "output folder made");
    }

    static Stream<Arguments> goodLayouts() {
        byte[] unknownOdd = {1, 2, 3};
        return Stream.of(
                Arguments.of("canonical", GOOD),
                Arguments.of("data first, odd unknown chunk padded",
                        riff(chunk("data", PCM_DATA), chunk("LIST", unknownOdd), fmt(1, 1, 8000, 16))),
                Arguments.of("extensible PCM", riff(extensible(1, 16), chunk("data", PCM_DATA))),
                Arguments.of("streamed RIFF size, trailing bytes", withRiffSize(concat(GOOD, new byte[5]), -1)),
                Arguments.of("data size plainly smaller than what follows counts as given",
                        riff(fmt(1, 1, 8000, 16), withSize(chunk("data", concat(PCM_DATA, new byte[4000])),
                                PCM_DATA.length))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("goodLayouts")
    void readsTheSamplesOfEveryLayout(String name, byte[] file) throws Exception {
        Wav wav = Wav.parse(file);
        assertTrue(wav.is(Wav.PCM, 1, 8000, 16), wav.describe());
        assertArrayEquals(SPEECH, wav.samples16());
    }

    /** Writers streaming to a pipe leave a placeholder size; a file cut short reads the same way. */
    static Stream<Arguments> dataRunningPastTheEnd() {
        return Stream.of(
                Arguments.of("sox", 0x7FFFF000, "a size left unset by a writer streaming to a pipe"),
                Arguments.of("ffmpeg", 0xFFFFFFFF, "a size left unset by a writer streaming to a pipe"),
                Arguments.of("cut short", PCM_DATA.length + 1000, "the file may be cut short"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("dataRunningPastTheEnd")
    void dataRunningPastTheEndIsReadToTheEndInWholeSamples(String name, int size, String why) throws Exception {
        // An odd byte at the end: half a sample, left out.
        byte[] file = riff(fmt(1, 1, 8000, 16), withSize(chunk("data", concat(PCM_DATA, new byte[] {9})), size));
        Path input = dir.resolve("streamed.wav");
        Files.write(input, Arrays.copyOf(file, file.length - 1));  // no pad byte: the file ends with the data

        assertArrayEquals(SPEECH, Wav.read(input).samples16());
        Run run = demo(input.toString());
        assertEquals(0, run.status, run.err);
        assertEquals(input + ": data chunk declares " + Integer.toUnsignedString(size) + " bytes, more than the file"
                + " holds (" + why + "); reading the " + SPEECH.length + " samples to the end of the file"
                + System.lineSeparator(), run.err);
        assertTrue(run.out.contains("25 frames, 825 bytes"), run.out);
    }

    static Stream<Arguments> outputFailures() {
        Path gsm = Path.of("out/talk.gsm");
        return Stream.of(
                Arguments.of(new IOException("No space left on device"), "out/talk.gsm: no space left on device"),
                Arguments.of(new FileSystemException("out/.talk.gsm.part", null, "Read-only file system"),
                        "out/talk.gsm: read-only file system"),
                Arguments.of(new AccessDeniedException("out/.talk.gsm.part"), "out/talk.gsm: permission denied"),
                Arguments.of(new FileSystemException("out", null, "Read-only file system"),
                        "out: read-only file system"),
                Arguments.of(new NoSuchFileException("out/.talk.gsm.part"), "out/talk.gsm: no such folder"),
                Arguments.of(new FileSystemException("a.wav/out", null, "Not a directory"),
                        "a.wav/out: not a directory"))
                .map(a -> Arguments.of(gsm, a.get()[0], "gsm demo: cannot write " + a.get()[1]));
    }

    @ParameterizedTest(name = "{2}")
    @MethodSource("outputFailures")
    void outputFailureNamesTheFileInWords(Path writing, IOException e, String line) {
        assertEquals(line, GsmDemo.outputFailure(writing, e));
    }

    @Test
    void outputFolderThatIsAFileGetsOneLineAndNothingWritten() throws IOException {
        Path input = dir.resolve("talk.wav");
        Files.write(input, GOOD);
        Path taken = Files.write(dir.resolve("taken"), new byte[] {1});
        Run run = demo(input.toString(), "-o", taken.toString());
        assertEquals(1, run.status);
        assertEquals("gsm demo: cannot write " + taken + ": a file of that name is in the way (-o takes a folder)"
                + System.lineSeparator(), run.err);
        try (Stream<Path> files = Files.list(dir)) {
            assertEquals(2, files.count(), "nothing written beside the input and the file in the way");
        }
    }

    static Stream<Arguments> usageErrors() {
        return Stream.of(
                Arguments.of(new String[] {"--bogus"}, "unknown option --bogus"),
                Arguments.of(new String[] {"a.wav", "-o"}, "-o needs a folder name after it"),
                Arguments.of(new String[] {"-o", ""}, "-o \"\": the folder name is empty"),
                Arguments.of(new String[] {"a.wav", "b.wav"}, "one input at a time, not both a.wav and b.wav"));
    }

    @ParameterizedTest(name = "{1}")
    @MethodSource("usageErrors")
    void usageErrorNamesTheArgumentThenTheUsage(String[] args, String what) {
        Run run = demo(args);
        assertEquals(2, run.status);
        assertEquals("gsm demo: " + what + System.lineSeparator() + "usage: build-tools/run.sh demo gsmbridge [--version]"
                + " [-o OUTDIR] [INPUT.wav]" + System.lineSeparator(), run.err);
        assertEquals("", run.out);
        assertFalse(Files.exists(dir.resolve("out")), "output folder made");
    }

    @Test
    void aRunThatFailsOnOutputLeavesTheEarlierResultsAsTheyWere() throws IOException {
        Path input = dir.resolve("talk.wav");
        Files.write(input, GOOD);
        assertEquals(0, demo(input.toString()).status);
        Path out = dir.resolve("out");
        byte[] gsm = Files.readAllBytes(out.resolve("talk.gsm"));
        byte[] decoded = Files.readAllBytes(out.resolve("talk.decoded.wav"));

        // Other samples under the same name; the decoded file cannot be written.
        Files.write(input, riff(fmt(1, 1, 8000, 16), chunk("data", le16(Arrays.copyOf(SPEECH, 1600)))));
        Path inTheWay = Files.createDirectory(out.resolve(".talk.decoded.wav.part"));
        Run run = demo(input.toString());
        assertEquals(1, run.status);
        assertEquals("gsm demo: cannot write " + out.resolve("talk.decoded.wav") + ": is a directory"
                + System.lineSeparator(), run.err);
        assertArrayEquals(gsm, Files.readAllBytes(out.resolve("talk.gsm")));
        assertArrayEquals(decoded, Files.readAllBytes(out.resolve("talk.decoded.wav")));
        assertFalse(Files.exists(out.resolve(".talk.gsm.part")), "the frames written beside were left");
        assertTrue(Files.isDirectory(inTheWay), "what stood in the way was removed");
    }

    @Test
    void helpNamesTheOutputFolderOption() {
        Run run = demo("--help");
        assertEquals(0, run.status);
        assertTrue(run.out.contains("-o OUTDIR"), run.out);
        assertEquals("", run.err);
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

    /** The demo with its outputs in out/ unless the arguments say otherwise. */
    Run demo(String... args) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        String[] all = concat(new String[] {"-o", dir.resolve("out").toString()}, args);
        int status = GsmDemo.run(all,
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
        return withSize(file, size);
    }

    /** A chunk (or the RIFF header) whose size field says `size`, whatever follows. */
    static byte[] withSize(byte[] chunk, int size) {
        ByteBuffer.wrap(chunk).order(ByteOrder.LITTLE_ENDIAN).putInt(4, size);
        return chunk;
    }

    static String[] concat(String[] a, String[] b) {
        String[] all = Arrays.copyOf(a, a.length + b.length);
        System.arraycopy(b, 0, all, a.length, b.length);
        return all;
    }

    static byte[] concat(byte[]... parts) {
        ByteBuffer b = ByteBuffer.allocate(Arrays.stream(parts).mapToInt(p -> p.length).sum());
        for (byte[] p : parts) b.put(p);
        return b.array();
    }
}
