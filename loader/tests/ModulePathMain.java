package com.lullwatch.modulepath;

import com.lullwatch.natives.Natives;

/** Loads the libraries named on the command line through Natives, and says which module it is. */
public final class ModulePathMain {
    private ModulePathMain() {
    }

    public static void main(String[] args) {
        for (String library : args) {
            Natives.load(library);
            System.out.println("loaded " + Natives.path(library));
        }
        System.out.println("module " + Natives.class.getModule().getName());
    }
}
