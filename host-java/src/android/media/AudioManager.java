package android.media;

/**
 * Volume and mute of the default playback device (IAudioEndpointVolume) and
 * of this process's own audio session on it (ISimpleAudioVolume), natives in
 * volumebridge (Windows only). Every call stands alone: it finds the default
 * device afresh, so a device the user switches to is used by the next call.
 * Levels run from 0.0 (silent) to 1.0 (full).
 */
public class AudioManager {
    static {
        System.loadLibrary("volumebridge");
    }

    /** Mutes (true) or unmutes the device; 1 once delivered, -1 without a device. */
    public native int setMuteIAudioEndpointVolume(boolean mute);

    /** The device's mute state, 0 or nonzero; -1 without a device. */
    public native int getMuteIAudioEndpointVolume();

    /** Sets the device's master level; 1 once delivered, -1 for a level outside 0.0..1.0 or without a device. */
    public native int setMasterVolumeLevelScalar(float level);

    /** The device's master level; -1.0 without a device. */
    public native float getMasterVolumeLevelScalar();

    /** Mutes (true) or unmutes this process's audio session; 1 once delivered, -1 without a device. */
    public native int setMuteISimpleAudioVolume(boolean mute);

    /** This process's session mute state, 0 or nonzero; -1 without a device. */
    public native int getMuteISimpleAudioVolume();

    /** Sets this process's session level; 1 once delivered, -1 for a level outside 0.0..1.0 or without a device. */
    public native int setMasterVolumeISimpleAudioVolume(float level);

    /** This process's session level; -1.0 without a device. */
    public native float getMasterVolumeISimpleAudioVolume();
}
