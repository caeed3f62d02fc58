package com.lullwatch.demo;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;

/** A RIFF/WAVE file read whole: its format and the bytes of its data chunk. */
public final class Wav {
    public static final int PCM = 1;
    private static final int EXTENSIBLE = 0xFFFE;
    private static final int HEADER_BYTES = 44;

    /** The bytes are not a WAV file this reader can take; the message says what was found. */
    public static final class FormatException extends Exception {
        private static final long serialVersionUID = 1L;

        FormatException(String found) {
            super(found);
        }
    }

    public final int format;  // the format tag, or an extensible file's sub-format
    public final int channels;
    public final int rate;
    public final int bits;
    public final byte[] data;
    /** What the data chunk's header declares; more than data.length when the chunk ran past the end. */
    public final long declaredDataSize;

    private Wav(int format, int channels, int rate, int bits, byte[] data, long declaredDataSize) {
        this.format = format;
        this.channels = channels;
        this.rate = rate;
        this.bits = bits;
        this.data = data;
        this.declaredDataSize = declaredDataSize;
    }

    public static Wav read(Path path) throws IOException, FormatException {
        return parse(Files.readAllBytes(path));
    }

    /**
     * Chunks may come in any order, unknown ones are skipped and odd-sized ones
     * carry a pad byte. The RIFF size is not trusted: writers that stream often
     * leave it wrong, so the chunks are walked to the end of the bytes. A data
     * chunk that declares more than the file holds runs to its end: a writer
     * streaming to a pipe cannot go back to fill in the size and leaves a
     * placeholder (sox 0x7FFFF000, ffmpeg 0xFFFFFFFF), so the samples are
     * taken to the end, whole sample frames only (see {@link #ranPastEnd}).
     */
    public static Wav parse(byte[] file) throws FormatException {
        if (file.length == 0) throw new FormatException("empty file");
        if (file.length < 12 && "RIFF".startsWith(tag(file, 0, Math.min(file.length, 4)))) {
            throw new FormatException("truncated: RIFF header cut off after " + file.length + " bytes");
        }
        if (file.length < 12 || !tag(file, 0).equals("RIFF") || !tag(file, 8).equals("WAVE")) {
            throw new FormatException("not a WAV file (no RIFF/WAVE header)");
        }
        ByteBuffer in = ByteBuffer.wrap(file).order(ByteOrder.LITTLE_ENDIAN);

        Fmt fmt = null;
        byte[] data = null;
        long declaredDataSize = 0;
        long pos = 12;
        while (fmt == null || data == null) {
            long left = file.length - pos;
            if (left <= 0) throw new FormatException(fmt == null ? "no fmt chunk" : "no data chunk");
            if (left < 8) throw new FormatException("truncated: chunk header cut off at byte " + pos);
            String id = printable(tag(file, (int) pos));
            long size = Integer.toUnsignedLong(in.getInt((int) pos + 4));
            int body = (int) pos + 8;
            if (id.equals("data") && data == null && fmt != null && size > file.length - body) {
                int frame = Math.max(1, fmt.channels * ((fmt.bits + 7) / 8));
                int present = file.length - body;
                data = Arrays.copyOfRange(file, body, body + present - present % frame);
                declaredDataSize = size;
                break;
            }
            if (size > file.length - body) {
                throw new FormatException("truncated: '" + id + "' chunk declares " + size + " bytes, "
                        + (file.length - body) + " present");
            }
            if (id.equals("fmt ") && fmt == null) fmt = parseFmt(in, body, (int) size);
            if (id.equals("data") && data == null) {
                data = Arrays.copyOfRange(file, body, body + (int) size);
                declaredDataSize = size;
            }
            pos = body + size + (size & 1);
        }
        return new Wav(fmt.format, fmt.channels, fmt.rate, fmt.bits, data, declaredDataSize);
    }

    /** Whether the data chunk declared more bytes than the file holds and was read to its end instead. */
    public boolean ranPastEnd() {
        return declaredDataSize > data.length;
    }

    private record Fmt(int format, int channels, int rate, int bits) {}

    private static Fmt parseFmt(ByteBuffer in, int at, int size) throws FormatException {
        if (size < 16) throw new FormatException("fmt chunk of " + size + " bytes, too short");
        int format = Short.toUnsignedInt(in.getShort(at));
        // WAVE_FORMAT_EXTENSIBLE names the real format in the first two bytes of its sub-format GUID.
        if (format == EXTENSIBLE && size >= 40) format = Short.toUnsignedInt(in.getShort(at + 24));
        return new Fmt(format, Short.toUnsignedInt(in.getShort(at + 2)), in.getInt(at + 4),
                Short.toUnsignedInt(in.getShort(at + 14)));
    }

    public boolean is(int format, int channels, int rate, int bits) {
        return this.format == format && this.channels == channels && this.rate == rate && this.bits == bits;
    }

    /** The data as little-endian 16-bit samples; a trailing odd byte is left out. */
    public short[] samples16() {
        short[] samples = new short[data.length / 2];
        ByteBuffer.wrap(data).order(ByteOrder.LITTLE_ENDIAN).asShortBuffer().get(samples);
        return samples;
    }

    public String describe() {
        return describe(format, channels, rate, bits);
    }

    /** As in "44100 Hz stereo 16-bit PCM". */
    public static String describe(int format, int channels, int rate, int bits) {
        String layout = channels == 1 ? "mono" : channels == 2 ? "stereo" : channels + "-channel";
        return Integer.toUnsignedString(rate) + " Hz " + layout + " " + bits + "-bit " + formatName(format);
    }

    private static String formatName(int format) {
        switch (format) {
            case PCM: return "PCM";
            case 2: return "MS ADPCM";
            case 3: return "IEEE float";
            case 6: return "A-law";
            case 7: return "mu-law";
            case 0x11: return "IMA ADPCM";
            case 0x31: return "GSM 6.10";
            case 0x55: return "MPEG layer 3";
            default: return String.format("format 0x%04X", format);
        }
    }

    /** The bytes of a mono 16-bit PCM file of these samples. */
    public static byte[] bytes(short[] samples, int rate) {
        ByteBuffer out = ByteBuffer.allocate(HEADER_BYTES + 2 * samples.length).order(ByteOrder.LITTLE_ENDIAN);
        out.put(ascii("RIFF")).putInt(out.capacity() - 8).put(ascii("WAVE"));
        out.put(ascii("fmt ")).putInt(16).putShort((short) PCM).putShort((short) 1)
                .putInt(rate).putInt(2 * rate).putShort((short) 2).putShort((short) 16);
        out.put(ascii("data")).putInt(2 * samples.length);
        out.asShortBuffer().put(samples);
        return out.array();
    }

    private static String tag(byte[] file, int at) {
        return tag(file, at, 4);
    }

    private static String tag(byte[] file, int at, int length) {
        return new String(file, at, length, StandardCharsets.ISO_8859_1);
    }

    private static String printable(String id) {
        return id.replaceAll("[^\\x20-\\x7E]", "?");
    }

    private static byte[] ascii(String s) {
        return s.getBytes(StandardCharsets.US_ASCII);
    }
}
