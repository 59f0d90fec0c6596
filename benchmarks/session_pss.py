"""Proportional set size as on a quiet machine.

The kernel's PSS splits a shared page among every process on the machine that maps it, so
another program's WebKit on a shared machine makes ours look lighter (by up to 100 MiB here).
This splits each page only among the processes of one run (the program, its desktop, the
watcher): what the same run weighs with nothing else running. Reads page frame numbers from
/proc/PID/pagemap, which needs root, as the benchmark does."""

import array
import collections
import os

PAGE_KIB = os.sysconf("SC_PAGE_SIZE") // 1024
PRESENT = 1 << 63
FRAME_MASK = (1 << 55) - 1


def _mapped_ranges(pid):
    """(name, start, end) of each mapping with resident pages."""
    ranges, current = [], None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if fields and "-" in fields[0] and not fields[0].endswith(":"):
                start, end = (int(edge, 16) for edge in fields[0].split("-"))
                name = os.path.basename(fields[5]) if len(fields) > 5 else "[anon]"
                current = [name, start, end, 0]
                ranges.append(current)
            elif fields and fields[0] == "Rss:":
                current[3] = int(fields[1])
    return [(name, start, end) for name, start, end, rss in ranges if rss]


def _frames(pid):
    """{mapping name: [frame numbers]} of the process's resident pages."""
    frames = collections.defaultdict(list)
    page = PAGE_KIB * 1024
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for name, start, end in _mapped_ranges(pid):
            pagemap.seek(start // page * 8)
            entries = array.array("Q")
            entries.frombytes(pagemap.read((end - start) // page * 8))
            frames[name] += [entry & FRAME_MASK for entry in entries if entry & PRESENT]
    return frames


def weigh(pids, sharers):
    """{pid: {mapping name: KiB}} for `pids`, each page split among those of `pids` and
    `sharers` that map it. Processes that end meanwhile are left out."""
    frames = {}
    for pid in set(pids) | set(sharers):
        try:
            frames[pid] = _frames(pid)
        except OSError:
            pass
    mappers = collections.Counter()
    for by_name in frames.values():
        mappers.update({frame for names in by_name.values() for frame in names})
    return {pid: {name: sum(PAGE_KIB / mappers[frame] for frame in names)
                  for name, names in frames[pid].items()}
            for pid in pids if pid in frames}


def pss_mib(pids, sharers):
    return sum(sum(by_name.values()) for by_name in weigh(pids, sharers).values()) / 1024
