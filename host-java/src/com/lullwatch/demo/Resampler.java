package com.lullwatch.demo;

/** Sample-rate conversion by a rational ratio through a windowed-sinc low-pass filter. */
public final class Resampler {
    private static final double PASSBAND = 0.45;  // cutoff, as a fraction of the lower rate
    private static final int ZERO_CROSSINGS = 48;  // on each side of the sinc: sets the transition width

    private Resampler() {}

    /**
     * The cutoff sits below the lower rate's Nyquist frequency, so downsampling
     * folds nothing back into the band; the Blackman window keeps the stop band
     * about 74 dB down.
     */
    public static short[] resample(short[] in, int from, int to) {
        int gcd = gcd(from, to);
        int up = to / gcd;
        int down = from / gcd;
        double cutoff = PASSBAND * Math.min(from, to) / from;  // cycles per input sample
        int half = (int) Math.ceil(ZERO_CROSSINGS / (2 * cutoff));
        double[][] phases = new double[up][2 * half];  // one filter per fractional position
        for (int p = 0; p < up; p++) {
            double sum = 0;
            for (int j = 0; j < 2 * half; j++) {
                double u = (double) p / up - (j - half + 1);  // distance from the output instant
                double x = 2 * cutoff * u;
                double sinc = x == 0 ? 1 : Math.sin(Math.PI * x) / (Math.PI * x);
                double w = u / half;
                phases[p][j] = sinc * (0.42 + 0.5 * Math.cos(Math.PI * w) + 0.08 * Math.cos(2 * Math.PI * w));
                sum += phases[p][j];
            }
            for (int j = 0; j < 2 * half; j++) phases[p][j] /= sum;  // unit gain at DC
        }

        short[] out = new short[(int) ((long) in.length * up / down)];
        for (int n = 0; n < out.length; n++) {
            long position = (long) n * down;
            int first = (int) (position / up) - half + 1;
            double[] taps = phases[(int) (position % up)];
            double acc = 0;
            for (int j = Math.max(0, -first); j < taps.length && first + j < in.length; j++) {
                acc += in[first + j] * taps[j];
            }
            out[n] = (short) Math.max(Short.MIN_VALUE, Math.min(Short.MAX_VALUE, Math.round(acc)));
        }
        return out;
    }

    private static int gcd(int a, int b) {
        return b == 0 ? a : gcd(b, a % b);
    }
}
