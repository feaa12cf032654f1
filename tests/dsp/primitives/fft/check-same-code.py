#!/usr/bin/env python3
"""Fails unless the members of one object of an archive are the code of their counterparts in another.

Every function of OBJECT whose name ends in SUFFIX must have a counterpart in OTHER_OBJECT, named
with OTHER_SUFFIX instead, made of the same instructions: addresses dropped, branch targets read as
offsets into their function. A field the linker fills in is compared by what it refers to, never by
its label (.LC12 in one object may be .LC15 in the other): a constant an instruction reads by its
bytes, as many as the operand is wide; the address of data by the bytes it points into; code by its
function, suffix exchanged, and the offset; a symbol defined elsewhere by its name. A function's cold
part ([clone .cold]) is compared with the counterpart's.

    check-same-code.py OBJDUMP ARCHIVE OBJECT SUFFIX OTHER_OBJECT OTHER_SUFFIX
    check-same-code.py --self-test OBJDUMP ARCHIVE OBJECT SUFFIX OTHER_OBJECT OTHER_SUFFIX
        compares a copy of OBJECT with one bit of a constant flipped, and fails unless some member
        is then told apart from its counterpart, each by that bit alone
"""

import bisect
import collections
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
from dataclasses import dataclass

SHT_SYMTAB, SHT_RELA, SHT_NOBITS = 2, 4, 8
SHF_WRITE, SHF_EXECINSTR, SHF_MERGE, SHF_STRINGS = 0x1, 0x4, 0x10, 0x20
SHN_UNDEF, SHN_LORESERVE = 0, 0xFF00
STT_OBJECT, STT_SECTION = 1, 3
# x86-64 relocation types: those measured from the field itself (rip-relative operands and branch
# targets: PC32, PLT32, PC64), and those that read the symbol's address from the global offset table
# (GOT32, GOTPCREL, GOTPCRELX, REX_GOTPCRELX).
PC_RELATIVE = {2, 4, 24}
THROUGH_TABLE = {3, 9, 41, 42}
OPERAND_WIDTHS = {"BYTE": 1, "WORD": 2, "DWORD": 4, "FWORD": 6, "QWORD": 8, "TBYTE": 10,
                  "XMMWORD": 16, "OWORD": 16, "YMMWORD": 32, "ZMMWORD": 64}
WIDTH_OF_RIP_OPERAND = re.compile(r"\b([A-Z]+) (?:PTR|BCST) (?:[a-z]s:)?\[rip[+-]")


class Unreadable(Exception):
    pass


def archive_members(path):
    """The members of a System V (GNU) archive, by name."""
    with open(path, "rb") as archive:
        data = archive.read()
    if not data.startswith(b"!<arch>\n"):
        raise Unreadable(f"{path}: not an archive with its members inside")
    members, long_names, at = {}, b"", 8
    while at + 60 <= len(data):
        name = data[at:at + 16].decode().rstrip()
        size = int(data[at + 48:at + 58])
        body = data[at + 60:at + 60 + size]
        if name == "//":
            long_names = body
        elif name.startswith("/") and name[1:].isdigit():
            start = int(name[1:])
            members[long_names[start:long_names.index(b"/\n", start)].decode()] = body
        elif name not in ("/", "/SYM64/"):
            members[name.rstrip("/")] = body
        at += 60 + size + (size & 1)
    return members


@dataclass
class Section:
    name: str
    kind: int
    flags: int
    offset: int
    size: int
    entry_size: int


@dataclass
class Symbol:
    name: str
    kind: int
    section: int
    value: int
    size: int


class ElfObject:
    """The sections, symbols and relocations of a little-endian 64-bit relocatable object."""

    def __init__(self, data):
        if data[:6] != b"\x7fELF\x02\x01":
            raise Unreadable("not a little-endian 64-bit ELF object")
        self.data = data
        table, entry, count, names = struct.unpack_from("<Q10xHHH", data, 0x28)
        headers = [struct.unpack_from("<IIQQQQIIQQ", data, table + i * entry) for i in range(count)]
        name_table = headers[names][4]
        self.sections = [Section(self._text(name_table + h[0]), h[1], h[2], h[4], h[5], h[9]) for h in headers]
        self.symbols = []
        self.relocations = {}  # section index -> sorted [(offset, type, symbol, addend)]
        for h in headers:
            if h[1] == SHT_SYMTAB:
                strings = headers[h[6]][4]
                for at in range(h[4], h[4] + h[5], 24):
                    name, info, _, section, value, size = struct.unpack_from("<IBBHQQ", data, at)
                    self.symbols.append(Symbol(self._text(strings + name), info & 0xF, section, value, size))
            elif h[1] == SHT_RELA:
                rows = [struct.unpack_from("<QQq", data, at) for at in range(h[4], h[4] + h[5], 24)]
                self.relocations[h[7]] = sorted((o, i & 0xFFFFFFFF, i >> 32, a) for o, i, a in rows)

    def _text(self, at):
        return self.data[at:self.data.index(b"\0", at)].decode()

    def section_index(self, name):
        found = [i for i, s in enumerate(self.sections) if s.name == name]
        if len(found) != 1:
            raise Unreadable(f"{len(found)} sections named {name}")
        return found[0]

    def bytes_of(self, index, start, end):
        section = self.sections[index]
        if start < 0 or end > section.size:
            raise Unreadable(f"{section.name}+{start:#x}..{end:#x} lies outside its section")
        if any(start <= r[0] < end for r in self.relocations.get(index, [])):
            raise Unreadable(f"{section.name}+{start:#x}..{end:#x} holds a field the linker fills in")
        if section.kind == SHT_NOBITS:
            return bytes(end - start)
        return self.data[section.offset + start:section.offset + end]


@dataclass
class Instruction:
    section: int
    address: int
    text: str


def disassemble(objdump, path, obj):
    """Functions by name: each a list of instructions, their text as written out for comparison."""
    listing = subprocess.run([objdump, "-d", "-C", "-M", "intel", "--no-show-raw-insn", path],
                             check=True, capture_output=True, text=True).stdout
    functions, section, body = {}, None, None
    for line in listing.splitlines():
        if line.startswith("Disassembly of section "):
            section = obj.section_index(line[len("Disassembly of section "):-1])
        elif (start := re.match(r"^([0-9a-f]+) <(.*)>:$", line)):
            body = functions.setdefault(start[2], [])
        elif (instruction := re.match(r"^\s+([0-9a-f]+):\t(.*)$", line)):
            text = re.sub(r"\s*#.*", "", instruction[2].replace("\t", " "))
            text = re.sub(r"[0-9a-f]+ <.*?(\+0x[0-9a-f]+)?>$", lambda m: f"<{m[1] or '+0'}>", text)
            body.append(Instruction(section, int(instruction[1], 16), " ".join(text.split())))
    return functions


class Unit:
    """One object, disassembled, whose relocated fields are read as what they refer to. Counts the
    fields read: constants by their bytes, addresses of data by what they point into, and addresses
    of a sanitizer's records, which only their section can be told of."""

    def __init__(self, objdump, path, rename):
        with open(path, "rb") as source:
            self.obj = ElfObject(source.read())
        self.functions = disassemble(objdump, path, self.obj)
        self.rename = rename
        self.counts = collections.Counter()
        # Where each function starts, to name a code address, and where each instruction ends, to
        # find the fields inside it and the address a rip-relative operand is measured from.
        self.starts = {}
        addresses = {}
        for name, body in self.functions.items():
            if body:
                self.starts.setdefault(body[0].section, []).append((body[0].address, name))
            for instruction in body:
                addresses.setdefault(instruction.section, []).append(instruction.address)
        for starts in self.starts.values():
            starts.sort()
        self.end_of = {}
        for section, here in addresses.items():
            here.sort()
            for address, end in zip(here, here[1:] + [self.obj.sections[section].size]):
                self.end_of[(section, address)] = end

    def compared_text(self, instruction):
        """The instruction's text, each relocated field followed by what it refers to."""
        end = self.end_of[(instruction.section, instruction.address)]
        fields = self.obj.relocations.get(instruction.section, [])
        inside = fields[bisect.bisect_left(fields, (instruction.address,)):bisect.bisect_left(fields, (end,))]
        return " ".join([instruction.text, *(f"[{self.meaning(field, end, instruction.text)}]" for field in inside)])

    def meaning(self, field, end, text):
        offset, kind, index, addend = field
        symbol = self.obj.symbols[index]
        if symbol.section == SHN_UNDEF or symbol.section >= SHN_LORESERVE:
            return self.rename(symbol.name)
        if kind in THROUGH_TABLE:
            return "address of " + self.code_or_data(symbol.section, symbol.value)
        target = symbol.value + addend + (end - offset if kind in PC_RELATIVE else 0)
        width = WIDTH_OF_RIP_OPERAND.search(text)
        if self.obj.sections[symbol.section].flags & SHF_EXECINSTR or not width or text.startswith("lea "):
            return self.code_or_data(symbol.section, target)
        self.counts["constants"] += 1
        return "reads " + self.obj.bytes_of(symbol.section, target, target + OPERAND_WIDTHS[width[1]]).hex()

    def code_or_data(self, index, target):
        """A function and the offset into it, or the data an address points into."""
        if not self.obj.sections[index].flags & SHF_EXECINSTR:
            return self.pointed_at(index, target)
        starts = self.starts.get(index, [])
        at = bisect.bisect_right(starts, (target, "\U0010ffff")) - 1
        if at < 0:
            raise Unreadable(f"no function holds {self.obj.sections[index].name}+{target:#x}")
        return f"{self.rename(starts[at][1])}+{target - starts[at][0]:#x}"

    def pointed_at(self, index, target):
        """A sized object and the offset into it, a string, a merged constant, or the bytes up to
        the next label; in writable data without labels (a sanitizer's records) only the section,
        since nothing there says where a record ends."""
        section = self.obj.sections[index]
        symbols = [s for s in self.obj.symbols if s.section == index and s.kind != STT_SECTION]
        if section.flags & SHF_WRITE and not symbols:
            self.counts["records"] += 1
            return f"somewhere in {section.name}"
        self.counts["addresses"] += 1
        for s in symbols:
            if s.kind == STT_OBJECT and s.value <= target < s.value + s.size:
                return f"{target - s.value:#x} into " + self.obj.bytes_of(index, s.value, s.value + s.size).hex()
        if section.flags & SHF_STRINGS:
            end = self.obj.data.index(b"\0", section.offset + target) - section.offset
            return "string " + self.obj.bytes_of(index, target, end).hex()
        if section.flags & SHF_MERGE:
            return "constant " + self.obj.bytes_of(index, target, target + section.entry_size).hex()
        end = min([s.value for s in symbols if s.value > target] + [section.size])
        return "up to the next label " + self.obj.bytes_of(index, target, end).hex()


def compare(objdump, path, suffix, other_path, other_suffix):
    """Every member of the first object against its counterpart: the first object's unit, and for
    each member unlike its counterpart, its name with the first instruction of each that differs."""
    def exchange(name):
        return name.replace(suffix + "(", other_suffix + "(")

    ours = Unit(objdump, path, exchange)
    theirs = Unit(objdump, other_path, lambda name: name)
    unlike = []
    for name, body in ours.functions.items():
        if suffix + "(" not in name:
            continue
        ours.counts["members"] += 1
        key = exchange(name)
        if key not in theirs.functions:
            unlike.append((key, "no counterpart", ""))
            continue
        mine = [ours.compared_text(i) for i in body]
        other = [theirs.compared_text(i) for i in theirs.functions[key]]
        if mine != other:
            mine.append("(end)")
            other.append("(end)")
            at = next(i for i, (a, b) in enumerate(zip(mine, other)) if a != b)
            unlike.append((key, mine[at], other[at]))
    return ours, unlike


def check(objdump, archive, obj, suffix, other, other_suffix, change=lambda data: data):
    """Compares two members of an archive, the first passed through change, and prints the outcome;
    returns the members unlike their counterparts, or None when there was none to compare."""
    members = archive_members(archive)
    for name in (obj, other):
        if name not in members:
            raise Unreadable(f"{archive}: no member {name}")
    with tempfile.TemporaryDirectory() as folder:
        paths = [os.path.join(folder, name) for name in (obj, other)]
        for path, data in zip(paths, (change(members[obj]), members[other])):
            with open(path, "wb") as out:
                out.write(data)
        ours, unlike = compare(objdump, paths[0], suffix, paths[1], other_suffix)
    for member, mine, theirs in unlike:
        print(f"{obj}: not the code of {member} in {other}:\n  {mine}\n  {theirs}")
    counts = ours.counts
    if counts["members"] == 0:
        print(f"{obj}: no function ending in {suffix} found")
        return None
    print(f"{counts['members']} functions of {obj} compared, {len(unlike)} unlike their counterparts in {other}; "
          f"{counts['constants']} constants read compared by their bytes, {counts['addresses']} addresses by the "
          f"data they point into, {counts['records']} by their section alone (a sanitizer's records)")
    return unlike


def one_bit_apart(mine, theirs):
    """Whether two compared instructions differ in one bit of the constant each reads, and nothing else."""
    constant = re.compile(r"\[reads ([0-9a-f]+)\]")
    a, b = constant.findall(mine), constant.findall(theirs)
    if constant.sub("", mine) != constant.sub("", theirs) or len(a) != 1 or len(b) != 1:
        return False
    return bin(int(a[0], 16) ^ int(b[0], 16)).count("1") == 1


def self_test(objdump, archive, obj, suffix, other, other_suffix):
    """Flips the lowest bit of the first float cos(pi/4) in the first object's merged constants,
    found by its value rather than through the relocations the check reads: some member must then
    be unlike its counterpart, and each such member at an instruction reading that bit."""
    wanted = struct.pack("<f", math.cos(math.pi / 4))

    def flip(data):
        pools = [s for s in ElfObject(data).sections if s.flags & SHF_MERGE and not s.flags & SHF_STRINGS]
        for pool in sorted(pools, key=lambda s: s.offset):
            floats = data[pool.offset:pool.offset + pool.size]
            at = next((i for i in range(0, len(floats) - 3, 4) if floats[i:i + 4] == wanted), None)
            if at is not None:
                print(f"flipping bit 0 of the float at {pool.name}+{at:#x} in {obj}")
                changed = bytearray(data)
                changed[pool.offset + at] ^= 1
                return bytes(changed)
        raise Unreadable(f"{obj}: no constant cos(pi/4) to flip")

    unlike = check(objdump, archive, obj, suffix, other, other_suffix, flip)
    if not unlike:
        print("the flipped bit went unnoticed")
        return False
    stray = [member for member, mine, theirs in unlike if not one_bit_apart(mine, theirs)]
    if stray:
        print(f"told apart by something other than the flipped bit: {stray}")
        return False
    return True


def main(argv):
    testing = argv[1:2] == ["--self-test"]
    arguments = argv[2:] if testing else argv[1:]
    if len(arguments) != 6:
        print(__doc__)
        return 2
    try:
        if testing:
            return 0 if self_test(*arguments) else 1
        return 0 if check(*arguments) == [] else 1
    except Unreadable as error:
        print(error)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
