package com.lullwatch.tests;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import com.lullwatch.windows.WindowsSlumbercall;
import java.io.File;
import java.lang.invoke.MethodHandle;
import java.lang.invoke.MethodHandles;
import java.lang.invoke.MethodType;
import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

/**
 * WindowsSlumbercall on a Windows JVM under Wine, whose power manager succeeds
 * without writing the AoAc byte. The DLL clears the record before the query,
 * so the answer is false on every call, whatever the stack under the call
 * held before, on every thread and by every way a host calls a native. Every
 * call returns normally, which it would not with an exception left pending,
 * and between calls the JDK's own natives run on the same thread.
 */
class WindowsSlumbercallTest {
    static final int CALLS = 480;

    /**
     * Leaves the stack below the caller full of set bits: Java frames down to
     * `depth`, each with its locals all ones, and at the bottom a JDK native
     * that fills buffers on the stack with a long path's characters. A native
     * called next from a shallower frame lies over them, so a record it did
     * not clear would read as AoAc.
     */
    static long dirtyStack(int depth) throws Exception {
        long a = -1L, b = a, c = a, d = a, e = a, f = a, g = a, h = a;
        if (depth > 0) return dirtyStack(depth - 1) & a & b & c & d & e & f & g & h;
        return new File("x".repeat(200)).getCanonicalPath().length() & a & b & c & d & e & f & g & h;
    }

    /** The answer asked `depth` Java frames further down. */
    static boolean askAtDepth(int depth) {
        return depth > 0 ? askAtDepth(depth - 1) : WindowsSlumbercall.nativeIsWindowsAoAcDevice();
    }

    /**
     * How many of `calls` asks answered true, each over a stack dirtied anew
     * with the ask at another depth, and the first of them; "" when none did.
     */
    static String trueAnswers(int calls) throws Exception {
        int answeredTrue = 0;
        String first = "";
        for (int i = 0; i < calls; i++) {
            int depth = i % 24;
            dirtyStack(24 + depth);
            if (askAtDepth(depth) && answeredTrue++ == 0) first = ", first at call " + i + ", " + depth + " frames down";
        }
        return answeredTrue == 0 ? "" : answeredTrue + " of " + calls + " calls answered true" + first;
    }

    @Test
    void answersFalseEveryTimeWhateverTheStackHeld() throws Exception {
        assertEquals("", trueAnswers(CALLS));
    }

    @Test
    void answersFalseOnManyThreadsAtOnce() throws Exception {
        int threads = 8;
        CyclicBarrier start = new CyclicBarrier(threads);
        ExecutorService pool = Executors.newFixedThreadPool(threads);
        try {
            List<Future<String>> answers = new ArrayList<>();
            for (int t = 0; t < threads; t++) {
                answers.add(pool.submit(() -> {
                    start.await();
                    return trueAnswers(CALLS / 4);
                }));
            }
            for (Future<String> a : answers) assertEquals("", a.get());
        } finally {
            pool.shutdownNow();
        }
    }

    @Test
    void reflectionAndMethodHandlesGetTheSameAnswer() throws Throwable {
        Method method = WindowsSlumbercall.class.getMethod("nativeIsWindowsAoAcDevice");
        MethodHandle handle = MethodHandles.publicLookup()
            .findStatic(WindowsSlumbercall.class, "nativeIsWindowsAoAcDevice", MethodType.methodType(boolean.class));
        for (int i = 0; i < 100; i++) {
            dirtyStack(24);
            assertEquals(Boolean.FALSE, method.invoke(null), "Method.invoke, call " + i);
            dirtyStack(24);
            assertFalse((boolean) handle.invokeExact(), "MethodHandle.invokeExact, call " + i);
        }
    }
}
