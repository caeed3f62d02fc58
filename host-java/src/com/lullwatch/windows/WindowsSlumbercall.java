package com.lullwatch.windows;

/** Connected standby (AoAc) of this Windows machine, native in standbyprobe (Windows only). */
public final class WindowsSlumbercall {
    static {
        System.loadLibrary("standbyprobe");
    }

    private WindowsSlumbercall() {}

    /** Whether the power manager reports always-on, always-connected standby; false when it cannot tell. */
    public static native boolean nativeIsWindowsAoAcDevice();
}
