package com.lullwatch.demo;

import com.lullwatch.AudioCodec;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.AccessDeniedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.NotDirectoryException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.concurrent.TimeUnit;

/**
 * Encodes a WAV file to raw 33-byte GSM 06.10 frames through gsmbridge and
 * decodes them back to a WAV file, with figures of the round trip. With no
 * input it makes a speech clip of its own.
 */
public final class GsmDemo {
    public static final int RATE = 8000;
    public static final int FRAME_SAMPLES = 160;  // 20 ms
    public static final int FRAME_BYTES = 33;
    static final String NEED = Wav.describe(Wav.PCM, 1, RATE, 16) + " WAV";
    static final String USAGE = "usage: build-tools/run.sh demo gsmbridge [--version] [-o OUTDIR] [INPUT.wav]";
    static final String HELP = USAGE + "\n"
            + "Encodes INPUT.wav (" + Wav.describe(Wav.PCM, 1, RATE, 16) + ") to raw 33-byte GSM 06.10 frames\n"
            + "through gsmbridge and decodes them back; prints frames, bytes, speed and the round trip's SNR.\n"
            + "Without INPUT.wav it codes a speech clip of its own (espeak-ng, or a generated signal).\n"
            + "  -o OUTDIR  the folder for NAME.gsm and NAME.decoded.wav (made if missing;\n"
            + "             default: demo-out/ in the repository)\n"
            + "  --version  the version line alone\n"
            + "  -h, --help this text\n"
            + "Paths are taken from the folder you run it in.";
    private static final String TEXT = "Speech coding at thirteen kilobits per second. "
            + "The quick brown fox jumps over the lazy dog, and the codec keeps every word clear.";
    private static final int SYNTHETIC_SECONDS = 5;

    /** The input cannot be used; the message is the whole one-line report. */
    static final class BadInput extends Exception {
        private static final long serialVersionUID = 1L;

        BadInput(String message) {
            super(message);
        }
    }

    private GsmDemo() {}

    public static void main(String[] args) {
        System.exit(run(args, System.out, System.err));
    }

    /**
     * Returns the exit status: 0 done, 1 unusable input or failed output, 2 bad arguments. A run that codes
     * starts with the line "gsmbridge demo, " and the version line.
     */
    public static int run(String[] args, PrintStream out, PrintStream err) {
        Path outDir = Paths.get("demo-out");
        Path input = null;
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            if (arg.equals("--version")) {
                out.println(versionLine());
                return 0;
            } else if (arg.equals("-h") || arg.equals("--help")) {
                out.println(HELP);
                return 0;
            } else if (arg.equals("-o")) {
                if (i + 1 == args.length) return usage(err, "-o needs a folder name after it");
                String dir = args[++i];
                if (dir.isEmpty()) return usage(err, "-o \"\": the folder name is empty");
                outDir = Paths.get(dir);
            } else if (arg.startsWith("-")) {
                return usage(err, "unknown option " + arg);
            } else if (input != null) {
                return usage(err, "one input at a time, not both " + input + " and " + arg);
            } else {
                input = Paths.get(arg);
            }
        }
        out.println("gsmbridge demo, " + versionLine());

        Path writing = outDir;  // what an output failure names
        try (Outputs outputs = new Outputs()) {
            short[] pcm;
            String name;
            if (input == null) {
                pcm = speechClip(out);
                name = "speech";
            } else {
                pcm = readInput(input, err);
                name = input.getFileName().toString().replaceFirst("(?i)\\.wav$", "");
            }
            RoundTrip result = roundTrip(pcm);
            makeFolder(outDir);
            if (input == null) {
                input = writing = outDir.resolve(name + ".wav");
                outputs.write(input, Wav.bytes(pcm, RATE));
            }
            Path gsmPath = outDir.resolve(name + ".gsm");
            Path decodedPath = outDir.resolve(name + ".decoded.wav");
            writing = gsmPath;
            outputs.write(gsmPath, result.gsm);
            writing = decodedPath;
            outputs.write(decodedPath, Wav.bytes(result.decoded, RATE));
            writing = outDir;
            outputs.commit();
            result.print(pcm, input, gsmPath, decodedPath, out);
            return 0;
        } catch (BadInput e) {
            err.println(e.getMessage());
        } catch (IOException e) {
            err.println(outputFailure(writing, e));
        }
        return 1;
    }

    /** What was wrong with the arguments, then the usage line; status 2. */
    private static int usage(PrintStream err, String what) {
        err.println("gsm demo: " + what);
        err.println(USAGE);
        return 2;
    }

    /** The project's version, from the manifest of the jar the demo runs from. */
    static String versionLine() {
        String version = GsmDemo.class.getPackage().getImplementationVersion();
        return "lullwatch natives " + (version != null ? version : "(version unknown: not run from its jar)");
    }

    /**
     * The samples of an 8 kHz mono 16-bit PCM WAV file, or a one-line report of what is wrong. A data
     * chunk that ran past the end of the file is noted in one line on err.
     */
    static short[] readInput(Path path, PrintStream err) throws BadInput {
        Wav wav;
        try {
            wav = Wav.read(path);
        } catch (NoSuchFileException e) {
            throw new BadInput(path + ": no such file");
        } catch (IOException e) {
            throw new BadInput(path + ": cannot read: " + reason(e));
        } catch (Wav.FormatException e) {
            String convert = e.getMessage().startsWith("not a WAV file") ? convertHint(path) : "";
            throw new BadInput(path + ": " + e.getMessage() + "; need " + NEED + convert);
        }
        if (!wav.is(Wav.PCM, 1, RATE, 16)) {
            throw new BadInput(path + ": " + wav.describe() + "; need " + NEED + convertHint(path));
        }
        String found = null;
        if (wav.data.length % 2 != 0) {
            found = "truncated: data chunk of " + wav.data.length + " bytes ends inside a sample";
        } else if (wav.data.length == 0) {
            found = "no samples (empty data chunk)";
        }
        if (found != null) throw new BadInput(path + ": " + found + "; need " + NEED);
        if (wav.ranPastEnd()) {
            // 0x7FFFF000 and up are the placeholders of writers that stream; a smaller size is a file cut short.
            String why = wav.declaredDataSize >= 0x7FFFF000L
                    ? "a size left unset by a writer streaming to a pipe" : "the file may be cut short";
            err.printf("%s: data chunk declares %d bytes, more than the file holds (%s); reading the %d samples to"
                    + " the end of the file%n", path, wav.declaredDataSize, why, wav.data.length / 2);
        }
        return wav.samples16();
    }

    /** How to make the file the demo takes, as a sox command on the user's own paths. */
    static String convertHint(Path path) {
        String name = path.getFileName().toString().replaceFirst("(?i)\\.[a-z0-9]+$", "");
        Path converted = path.resolveSibling(name + "-8k.wav");
        return " (convert it: sox " + shellWord(path) + " -r " + RATE + " -c 1 -b 16 " + shellWord(converted) + ")";
    }

    private static String shellWord(Path path) {
        String s = path.toString();
        return s.matches("[A-Za-z0-9_./+:@%=,-]+") ? s : "'" + s.replace("'", "'\\''") + "'";
    }

    /** -o names a folder: made if missing; a file of that name is in the way. */
    private static void makeFolder(Path dir) throws IOException {
        if (Files.exists(dir) && !Files.isDirectory(dir)) {
            throw new FileAlreadyExistsException(dir.toString(), null, "a file of that name is in the way (-o takes a folder)");
        }
        Files.createDirectories(dir);
    }

    /** "gsm demo: cannot write PATH: what went wrong", naming the file the system named, or the one being written. */
    public static String outputFailure(Path writing, IOException e) {
        Path named = writing;
        if (e instanceof FileSystemException && ((FileSystemException) e).getFile() != null) {
            Path file = Paths.get(((FileSystemException) e).getFile());
            // A failure on the file written beside the target (Outputs) is the target's.
            String part = file.getFileName().toString();
            named = part.startsWith(".") && part.endsWith(".part")
                    ? file.resolveSibling(part.substring(1, part.length() - ".part".length())) : file;
        }
        return "gsm demo: cannot write " + named + ": " + reason(e);
    }

    /** What went wrong, in words rather than an exception's class name. */
    static String reason(IOException e) {
        if (e instanceof AccessDeniedException) return "permission denied";
        if (e instanceof NoSuchFileException) return "no such folder";
        if (e instanceof NotDirectoryException) return "not a folder";
        if (e instanceof FileAlreadyExistsException) {
            String why = ((FileAlreadyExistsException) e).getReason();
            return why != null ? why : "a file of that name is in the way";
        }
        String why = e instanceof FileSystemException ? ((FileSystemException) e).getReason() : e.getMessage();
        if (why == null || why.isEmpty()) why = e.getClass().getSimpleName();
        return Character.toLowerCase(why.charAt(0)) + why.substring(1);
    }

    /** The coded frames, the decoded samples and how long each way took. */
    private record RoundTrip(byte[] gsm, short[] decoded, long encodeNanos, long decodeNanos) {
        void print(short[] pcm, Path input, Path gsmPath, Path decodedPath, PrintStream out) {
            int frames = gsm.length / FRAME_BYTES;
            double seconds = (double) pcm.length / RATE;
            String path = "%-" + Math.max(input.toString().length(), decodedPath.toString().length()) + "s  ";
            out.printf("  input    " + path + "%.2f s, %d samples%n", input, seconds, pcm.length);
            out.printf("  encoded  " + path + "%d frames, %d bytes, %.2f:1 (%.1f kbit/s)%n", gsmPath, frames,
                    gsm.length, 2.0 * pcm.length / gsm.length, 8.0 * gsm.length / seconds / 1000);
            out.printf("  decoded  " + path + "%d samples%n", decodedPath, decoded.length);
            out.printf("  speed    encode %.0fx, decode %.0fx real time (one frame per call)%n",
                    seconds * 1e9 / encodeNanos, seconds * 1e9 / decodeNanos);
            out.printf("  SNR      %.1f dB (waveform; GSM 06.10 is a perceptual codec, so a modest figure is normal)%n",
                    snr(pcm, decoded));
        }
    }

    private static RoundTrip roundTrip(short[] pcm) {
        int frames = (pcm.length + FRAME_SAMPLES - 1) / FRAME_SAMPLES;
        // encode reads a whole frame for a started one: the last frame is padded with silence.
        short[] padded = Arrays.copyOf(pcm, frames * FRAME_SAMPLES);
        byte[] gsm = new byte[frames * FRAME_BYTES];
        short[] decoded = new short[frames * FRAME_SAMPLES];
        byte[] frame = new byte[FRAME_BYTES];
        short[] block = new short[FRAME_SAMPLES];
        long encodeNanos;
        long decodeNanos;

        // One frame per call, as a live host codes 20 ms at a time.
        AudioCodec.open();
        try {
            long start = System.nanoTime();
            for (int f = 0; f < frames; f++) {
                expect(FRAME_BYTES, AudioCodec.encode(padded, f * FRAME_SAMPLES, frame, FRAME_SAMPLES), "encode");
                System.arraycopy(frame, 0, gsm, f * FRAME_BYTES, FRAME_BYTES);
            }
            encodeNanos = System.nanoTime() - start;
            start = System.nanoTime();
            for (int f = 0; f < frames; f++) {
                System.arraycopy(gsm, f * FRAME_BYTES, frame, 0, FRAME_BYTES);
                expect(FRAME_SAMPLES, AudioCodec.decode(frame, block, FRAME_BYTES), "decode");
                System.arraycopy(block, 0, decoded, f * FRAME_SAMPLES, FRAME_SAMPLES);
            }
            decodeNanos = System.nanoTime() - start;
        } finally {
            AudioCodec.close();
        }

        return new RoundTrip(gsm, Arrays.copyOf(decoded, pcm.length), encodeNanos, decodeNanos);
    }

    /** GSM 06.10 has no look-ahead: output sample n belongs to input sample n, so no alignment is needed. */
    public static double snr(short[] reference, short[] test) {
        double signal = 0;
        double noise = 0;
        for (int i = 0; i < reference.length; i++) {
            double d = reference[i] - test[i];
            signal += (double) reference[i] * reference[i];
            noise += d * d;
        }
        return 10 * Math.log10(signal / noise);
    }

    private static void expect(int expected, int got, String what) {
        if (got != expected) throw new IllegalStateException(what + " returned " + got + ", expected " + expected);
    }

    /** espeak-ng's voice resampled to 8 kHz, or a generated speech-like signal without it. */
    private static short[] speechClip(PrintStream out) throws IOException {
        Path spoken = Files.createTempFile("gsm-demo-espeak", ".wav");
        try {
            Process espeak;
            try {
                espeak = new ProcessBuilder("espeak-ng", "-w", spoken.toString(), TEXT)
                        .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                        .redirectError(ProcessBuilder.Redirect.DISCARD).start();
            } catch (IOException notInstalled) {
                espeak = null;
            }
            if (espeak != null && espeak.waitFor(60, TimeUnit.SECONDS) && espeak.exitValue() == 0) {
                Wav wav = Wav.read(spoken);
                if (wav.format == Wav.PCM && wav.channels == 1 && wav.bits == 16) {
                    out.printf("speech clip: espeak-ng, %d Hz resampled to %d Hz%n", wav.rate, RATE);
                    return Resampler.resample(wav.samples16(), wav.rate, RATE);
                }
            } else if (espeak != null) {
                espeak.destroy();
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        } catch (Wav.FormatException e) {
            // fall through to the generated signal
        } finally {
            Files.deleteIfExists(spoken);
        }
        out.println("speech clip: generated speech-like signal (espeak-ng not available)");
        return SpeechSignal.generate(SYNTHETIC_SECONDS * RATE);
    }
}
