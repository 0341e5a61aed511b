#!/usr/bin/env python3
"""Prints every #include that runs against the layering CONTRIBUTING.md states and exits 1
when it printed anything (0 otherwise, 2 when the tree does not look as expected).

Two orders are kept:
- between libraries: a library includes only the public headers of the libraries MAY_INCLUDE
  names for it; tools, tests, benchmarks and fuzz targets may include anything;
- between genswf's areas: an area includes only headers of the areas before it in
  GENSWF_AREAS, whether public ("genswf/<area>/X.h") or private ("<area>/X.h").

A new genswf area has to be given its place in GENSWF_AREAS before it passes; a new library is
checked once FOLDERS and MAY_INCLUDE name it.
"""

import os
import re
import sys

# genswf's areas, from the ground up.
GENSWF_AREAS = [
    "utils",
    "geometry",
    "images",
    "ppt",
    "movie",
    "fonts",
    "animation",
    "text",
    "shapes",
    "slides",
    "export",
    "compiler",
]

# Where each library lives.
FOLDERS = {
    "base": "base",
    "com": "platform/com",
    "registry": "platform/registry",
    "xmldom": "platform/xmldom",
    "shell": "platform/shell",
    "fonts": "platform/fonts",
    "media": "platform/media",
    "ui": "platform/ui",
    "render": "platform/render",
    "powerpoint": "platform/powerpoint",
    "compoundfile": "compoundfile",
    "libpptparser": "libpptparser",
    "libimageanalyzer": "libimageanalyzer",
    "tarnquill": "tarnquill",
    "genswf": "genswf",
    "addin": "addin",
}

# The libraries each one may include besides itself, as CONTRIBUTING.md states them: base
# nothing; the platform stand-ins base and each other; the file readers base and each other; the
# presentation application the stand-ins and the readers of its file format; the compiler
# component base and the stand-ins; genswf all of those (of the compiler only its interface);
# the add-in genswf and what genswf may.
PLATFORM = ["com", "registry", "xmldom", "shell", "fonts", "media", "ui", "render"]
READERS = ["compoundfile", "libpptparser", "libimageanalyzer"]
MAY_INCLUDE = {
    "base": [],
    **{name: ["base"] + PLATFORM for name in PLATFORM},
    **{name: ["base"] + READERS for name in READERS},
    "powerpoint": ["base"] + PLATFORM + ["compoundfile", "libpptparser"],
    "tarnquill": ["base"] + PLATFORM,
    "genswf": ["base"] + PLATFORM + READERS + ["powerpoint", "tarnquill"],
    "addin": ["base"] + PLATFORM + READERS + ["powerpoint", "tarnquill", "genswf"],
    # The windowed view of the dialogs: a module of its own over the ui stand-in.
    "platform/ui/gtk": ["base", "ui"],
}
MODULES = ["platform/ui/gtk"]

SOURCE_ENDINGS = (".h", ".hpp", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def library_of_header(root, include):
    """The library whose public header the include names, or None."""
    first = include.split("/", 1)[0]
    if first in FOLDERS and os.path.isfile(os.path.join(root, FOLDERS[first], "include", include)):
        return first
    return None


def genswf_area_of_file(relative):
    """genswf/include/genswf/<area>/X.h or genswf/src/<area>/X.cpp -> area."""
    parts = relative.split("/")
    if parts[:3] == ["genswf", "include", "genswf"] and len(parts) > 4:
        return parts[3]
    if parts[:2] == ["genswf", "src"] and len(parts) > 3:
        return parts[2]
    return None


def genswf_area_of_include(root, include):
    parts = include.split("/")
    if len(parts) >= 3 and parts[0] == "genswf" and os.path.isfile(os.path.join(root, "genswf", "include", include)):
        return parts[1]
    # A private header of another area, included as "<area>/X.h".
    if len(parts) == 2 and os.path.isfile(os.path.join(root, "genswf", "src", include)):
        return parts[0]
    return None


def owner_of(relative):
    """The library (or module) a file of a library folder belongs to."""
    for module in MODULES:
        if relative.startswith(module + "/"):
            return module
    for name, folder in FOLDERS.items():
        if relative.startswith(folder + "/"):
            return name
    return None


def check_file(root, relative, rank):
    owner = owner_of(relative)
    area = genswf_area_of_file(relative) if owner == "genswf" else None
    findings = []
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            include = match.group(1)
            where = f"{relative}:{number}"
            target = library_of_header(root, include)
            if target and target != owner and target not in MAY_INCLUDE[owner]:
                findings.append(f'{where}: {owner} includes {target} ("{include}"), which it may not reach')
                continue
            if area is None:
                continue
            target_area = genswf_area_of_include(root, include)
            if target_area is None or target_area == area:
                continue
            if target_area not in rank:
                findings.append(f'{where}: "{include}" is in genswf area {target_area}, which has no place in the order')
            elif area in rank and rank[target_area] > rank[area]:
                findings.append(f'{where}: genswf area {area} includes {target_area} ("{include}"), which comes after it')
    return findings


def main():
    root = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    if not os.path.isdir(os.path.join(root, "genswf", "src")):
        print(f"{root}: no genswf/src here", file=sys.stderr)
        return 2
    rank = {area: i for i, area in enumerate(GENSWF_AREAS)}

    findings = []
    for area in sorted(os.listdir(os.path.join(root, "genswf", "src"))):
        if os.path.isdir(os.path.join(root, "genswf", "src", area)) and area not in rank:
            findings.append(f"genswf/src/{area}: area not in the order of scripts/check-include-order.py")

    # Only the libraries' folders: tools, tests, benchmarks and fuzz targets may include anything.
    for top in sorted(FOLDERS.values()):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    relative = os.path.relpath(os.path.join(folder, name), root)
                    findings += check_file(root, relative, rank)
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
