package com.lullwatch.runners;

import java.io.File;
import java.io.IOException;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * A JVM that ends silently half way through its tests, the first time only:
 * a native abort or a race that kills the JVM looks so to the runner. The
 * first test passes; the second halts the JVM unless the file named by
 * HALTS_ONCE_MARKER exists, which it makes first. Run with the console
 * launcher's --details=tree, nothing is printed before the halt.
 */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class HaltsOnceTest {
    static final int HALT_STATUS = 7;

    @Test
    @Order(1)
    void passes() {}

    @Test
    @Order(2)
    void haltsTheFirstRun() throws IOException {
        if (new File(System.getenv("HALTS_ONCE_MARKER")).createNewFile()) {
            Runtime.getRuntime().halt(HALT_STATUS);
        }
    }
}
