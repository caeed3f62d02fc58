"""Zip files (the release archive, the Maven jars) that are the same bytes
wherever and whenever they are made: the entries in the order given, each
with one fixed time, mode 0644 and a Unix origin, deflated at level 9.
Written by Python's zipfile rather than the JDK's jar tool, whose output
(its Created-By line, the order it walks folders in) depends on the JDK and
the file system."""
import time
import zipfile


def stamp(epoch):
    """The zip time of a Unix time; a zip time cannot be before 1980."""
    return time.gmtime(max(epoch, 315532800))[:6]


def write(path, entries, epoch):
    """Writes the zip file at path from entries, (name, bytes) pairs, in their order."""
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, stamp(epoch))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = 0o644 << 16
            z.writestr(info, data, compresslevel=9)
