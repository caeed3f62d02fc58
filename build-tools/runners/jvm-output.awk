# windows-jvm.sh passes a Windows JVM's output (stdout and stderr as one)
# through this filter, line by line as it comes.
#
# -Xcheck:jni warnings are the test's business (the CTest test fails on any),
# but for the JDK's own: AWT's native code makes JNI calls without checking
# for an exception, on every JDK here (the toolkit thread's event loop, and
# with a window shown, a peer's font and GDI's fills). A warning belongs to
# the first stack frame printed after it ("\tat ..."), whatever other lines
# come between (the VM's own warnings on stderr, say "Attempt to get process
# group affinity failed", a test's output): those lines are held back with it
# until that frame comes, and then printed in their order. A warning whose
# first frame is a native method of the JDK's java.desktop module is printed
# as a note. Any other stays as it was, which fails the test: one whose first
# frame is not the JDK's, one that another warning follows before a frame
# comes, one with no frame before the output ends.
#
# The exit status tells whether the JVM started: 0 once the launcher's version
# line came (java -showversion prints it when the JVM is made, before any
# class of the program loads), 3 if it never did.

BEGIN {
  warning = "^WARNING in native method:"
  jdk_frame = "^[ \t]+at [^ (]+\\(java\\.desktop@[^/)]*/Native Method\\)"
  note = "note: the JDK's own -Xcheck:jni warning (java.desktop):"
}

# The held lines, the warning first, which becomes a note when as_note.
function release(as_note,    i) {
  if (as_note)
    sub(warning, note, held[1])
  for (i = 1; i <= held_count; i++)
    print held[i]
  held_count = 0
}

/(openjdk|java) version "/ { started = 1 }

held_count && /^[ \t]+at / {
  release($0 ~ jdk_frame)
  print
  fflush()
  next
}

$0 ~ warning {
  release(0)
  held[held_count = 1] = $0
  next
}

held_count {
  held[++held_count] = $0
  next
}

{ print; fflush() }

END {
  release(0)
  exit started ? 0 : 3
}
