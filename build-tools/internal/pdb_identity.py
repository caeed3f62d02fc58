#!/usr/bin/python3
"""Gives a DLL linked with a PDB an identity made of its own bytes.

lld's reproducible mode (/Brepro) makes the PDB's GUID a hash of the PDB and
the time stamps a hash of the DLL with that GUID in it. A PDB holds the
paths of every object linked, those of mingw's C runtime among them, which
Zig compiles in its cache: the same commit then links other DLL bytes on a
machine whose cache is elsewhere. So the GUID (in the DLL's CodeView record
and the PDB's information stream), the PDB's signature and the time stamps
(COFF header, debug directory) become a SHA-256 of the DLL with those fields
cleared: the same code gives the same DLL, and the DLL still names its PDB
exactly, as debuggers match them by GUID and age.

    pdb_identity.py DLL PDB

The DLL is read with Debian's pefile (python3-pefile); the PDB's MSF
container, which pefile does not read, here. pe-check.py reads a PDB's GUID
and age through info_stream_offset.
"""
import hashlib
import struct
import sys

import pefile

MSF_MAGIC = b"Microsoft C/C++ MSF 7.00\r\n\x1aDS\0\0\0"
IMAGE_DEBUG_TYPE_CODEVIEW = 2


def identity_fields(dll):
    """File offsets and sizes of the DLL's identity fields, and the CodeView GUID's offset."""
    pe = pefile.PE(data=bytes(dll), fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_DEBUG"]])
    fields = [(pe.FILE_HEADER.get_field_absolute_offset("TimeDateStamp"), 4)]
    guid_at = None
    for debug in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
        fields.append((debug.struct.get_field_absolute_offset("TimeDateStamp"), 4))
        if debug.struct.Type == IMAGE_DEBUG_TYPE_CODEVIEW and getattr(debug.entry, "CvSignature", None) == b"RSDS":
            guid_at = debug.entry.get_file_offset() + 4
            fields.append((guid_at, 16))
    if guid_at is None:
        raise SystemExit("pdb_identity: the DLL has no CodeView record")
    return fields, guid_at


def info_stream_offset(pdb):
    """File offset of a PDB's information stream (stream 1 of its MSF
    container), whose first bytes are its version, signature, age and GUID."""
    if not pdb.startswith(MSF_MAGIC):
        raise ValueError("not a PDB")
    block, _, _, directory_size, _, map_block = struct.unpack_from("<6I", pdb, 32)

    def blocks(size):  # how many blocks a stream of this size takes; a nil stream's size is ~0
        return 0 if size == 0xFFFFFFFF else -(-size // block)

    numbers = struct.unpack_from(f"<{blocks(directory_size)}I", pdb, map_block * block)
    directory = b"".join(pdb[n * block:(n + 1) * block] for n in numbers)
    streams, = struct.unpack_from("<I", directory)
    sizes = struct.unpack_from(f"<{streams}I", directory, 4)
    info_block, = struct.unpack_from("<I", directory, 4 + 4 * streams + 4 * blocks(sizes[0]))
    return info_block * block


def main():
    dll_path, pdb_path = sys.argv[1:]
    with open(dll_path, "rb") as f:
        dll = bytearray(f.read())
    with open(pdb_path, "rb") as f:
        pdb = bytearray(f.read())
    fields, guid_at = identity_fields(dll)
    info = info_stream_offset(pdb)
    if pdb[info + 12:info + 28] != dll[guid_at:guid_at + 16]:
        raise SystemExit(f"pdb_identity: {pdb_path} is not the PDB that {dll_path} names")

    for at, size in fields:
        dll[at:at + size] = bytes(size)
    digest = hashlib.sha256(dll).digest()
    guid, stamp = digest[:16], digest[16:20]
    for at, size in fields:
        dll[at:at + size] = guid if size == 16 else stamp
    pdb[info + 4:info + 8] = stamp  # the signature
    pdb[info + 12:info + 28] = guid
    with open(dll_path, "wb") as f:
        f.write(dll)
    with open(pdb_path, "wb") as f:
        f.write(pdb)


if __name__ == "__main__":
    main()
