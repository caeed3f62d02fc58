package com.lullwatch.demo;

/**
 * A speech-like signal at the codec's 8 kHz: a voiced fundamental gliding between 90 and
 * 250 Hz with harmonics shaped by two formants, syllables of about four per
 * second, a pause every second, and some hiss. Deterministic, so every run
 * codes the same frames.
 */
public final class SpeechSignal {
    private SpeechSignal() {}

    public static short[] generate(int samples) {
        short[] out = new short[samples];
        double phase = 0;
        int noise = 12345;
        for (int n = 0; n < samples; n++) {
            double t = (double) n / GsmDemo.RATE;
            double pitch = 170 + 80 * StrictMath.sin(2 * Math.PI * 0.7 * t);
            phase += 2 * Math.PI * pitch / GsmDemo.RATE;
            double rise = StrictMath.sin(Math.PI * ((t * 4) % 1));
            double gate = t % 1 < 0.85 ? 1 : 0.05;
            double voiced = 0;
            for (int h = 1; h <= 12; h++) {
                double f = h * pitch;
                double gain = 1.0 / h + 0.8 * bump((f - 700) / 250) + 0.5 * bump((f - 1800) / 300);
                voiced += gain * StrictMath.sin(h * phase);
            }
            noise = noise * 1664525 + 1013904223;
            double hiss = ((noise >>> 8) / (double) (1 << 24) - 0.5) * 0.15;
            double v = (0.3 * voiced * rise * rise + hiss) * gate * 8000;
            out[n] = (short) Math.max(Short.MIN_VALUE, Math.min(Short.MAX_VALUE, Math.round(v)));
        }
        return out;
    }

    private static double bump(double z) {
        return 1 / (1 + z * z);
    }
}
