package com.lullwatch.bench;

import com.lullwatch.AudioCodec;
import java.lang.management.ManagementFactory;
import java.util.Locale;

/**
 * The first native call of a fresh JVM, AudioCodec.open(): the time from
 * main() to its return, which takes in loading gsmbridge the way the
 * AudioCodec on the class path does (through the loader, or with
 * System.loadLibrary), and the JVM's uptime then.
 */
public final class LoadBench {
    private LoadBench() {
    }

    public static void main(String[] args) {
        long start = System.nanoTime();
        AudioCodec.open();
        long first = System.nanoTime();
        long uptime = ManagementFactory.getRuntimeMXBean().getUptime();
        AudioCodec.close();
        System.out.printf(Locale.ROOT, "first native call %.3f ms after main, JVM up %d ms%n", (first - start) / 1e6, uptime);
    }
}
