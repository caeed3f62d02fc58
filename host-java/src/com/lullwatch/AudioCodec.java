package com.lullwatch;

/** GSM 06.10 full-rate speech codec, natives in gsmbridge. */
public final class AudioCodec {
    static {
        System.loadLibrary("gsmbridge");
    }

    private AudioCodec() {}

    /** Opens the process-wide codec, or counts one more open; returns 0. */
    public static native int open();

    /** Encodes count samples from samples[first] on, one frame per started 160; returns bytes written from frames[0]. */
    public static native int encode(short[] samples, int first, byte[] frames, int count);

    /** Decodes the whole 33-byte frames among the first count bytes; returns samples written from samples[0]. */
    public static native int decode(byte[] data, short[] samples, int count);

    /** Matches one open; the last close releases the codec. */
    public static native void close();
}
