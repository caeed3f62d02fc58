package com.lullwatch.demo;

/**
 * A speech-like signal at the codec's 8 kHz: a voiced fundamental gliding between 90 and
 * 250 Hz with harmonics shaped by two formants, syllables of about four per
 * second, a pause every second, and some hiss. Deterministic, so every run
 * codes the same frames.
 *
 * <p>The same signal, sample for sample, as gsmbridge's C++ test programs make
 * (jni/gsmbridge/harness/speech_signal.cpp), so that the Java and the native
 * programs code the same speech. Change both together: the test
 * gsmbridge.test.speech-signal compares them. Each step is the C++ one, in the same
 * order, with its own sine and C's rounding.
 */
public final class SpeechSignal {
    private SpeechSignal() {}

    public static short[] generate(int samples) {
        short[] out = new short[samples];
        double phase = 0;
        int noise = 12345;
        for (int n = 0; n < samples; n++) {
            double t = n / (double) GsmDemo.RATE;
            double pitch = 170.0 + 80.0 * sine(2 * Math.PI * 0.7 * t);
            phase += 2 * Math.PI * pitch / GsmDemo.RATE;
            double rise = sine(Math.PI * ((t * 4.0) % 1.0));
            double syllable = rise * rise;
            double gate = t % 1.0 < 0.85 ? 1.0 : 0.05;
            double voiced = 0;
            for (int h = 1; h <= 12; h++) {
                double f = h * pitch;
                double gain = 1.0 / h + 0.8 * bump((f - 700) / 250) + 0.5 * bump((f - 1800) / 300);
                voiced += gain * sine(h * phase);
            }
            noise = noise * 1664525 + 1013904223;
            double hiss = ((noise >>> 8) / (double) (1 << 24) - 0.5) * 0.15;
            double v = (0.3 * voiced * syllable + hiss) * gate * 8000.0;
            out[n] = (short) roundHalfAway(Math.max(-32768.0, Math.min(32767.0, v)));
        }
        return out;
    }

    /** The C++ side's sine: a series over [-pi, pi], plain arithmetic that every platform rounds alike. */
    private static double sine(double x) {
        x -= 2 * Math.PI * Math.floor(x / (2 * Math.PI) + 0.5);
        double x2 = x * x;
        double term = x;
        double sum = x;
        for (int k = 1; k <= 9; k++) {
            term *= -x2 / ((2 * k) * (2 * k + 1));
            sum += term;
        }
        return sum;
    }

    /** C's lround: halves go away from zero (Math.round takes them up). */
    private static long roundHalfAway(double v) {
        double whole = v < 0 ? Math.ceil(v) : Math.floor(v);
        double rest = Math.abs(v - whole);  // exact: the fraction of a double is a double
        return (long) (rest >= 0.5 ? whole + Math.signum(v) : whole);
    }

    private static double bump(double z) {
        return 1 / (1 + z * z);
    }
}
