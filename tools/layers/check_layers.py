#!/usr/bin/env python3
"""Checks that no source includes a folder above its own.

Each folder of the engine's sources is one layer of LAYERS, bottom first; a file belongs
to the longest folder of the table that holds it. A file may include its own folder and
any layer below its own, never one above.
Prints every offending include as "<file>:<line>: <included> (<from layer> includes
<to layer>)" and exits 1 when there is one.

usage: check_layers.py [source root]
"""
import os
import re
import sys

# Bottom first.
LAYERS = [
    "platform",
    "res",
    "lot/effects",      # the effects package and runtime: res/ and the standard library only
    "media",            # the image codecs, fonts and UI scripts
    "media/movie",      # movie files, the MAD and Reia decoders, the picture side of playback
    "scene",
    "files",
    "lot/house",        # the house model, below the VM's walk map and room scores
    "render",           # draws what it is handed; knows nothing of the VM
    "lot/meshes",       # the house meshes: they fill render's light-map layout
    "vm/records",       # the records the VM core holds for its subsystems
    "vm",               # the core
    "vm/primitives",
    "vm/animation",
    "vm/interaction",
    "vm/routing",
    "vm/state",
    "vm/assembly",      # the VM built from all of them
    "lot/save",
    "lot/sim",
    "render/headless",  # the VM's light level without a renderer: over the VM and the scene build
    "modes/hood_world", # the neighborhood's terrain, occupants and lot edits, below the modes that use them
    "modes/rules",      # placement and its rules, the catalogs' scripts and routing, the lot value, the VM's services
    "modes/build/tools",  # the build tools: over placement, under build mode
    "lot/view",
    "modes/morv",       # character creation: over the lot view's cameras
    "render/lot_lighting",  # the lot's live lighting: the renderer fed from the view and the VM
    "media/audio",
    "media/movie_player",  # movies with their sound: the mixer and output of playback
    "modes/buy",        # buy mode and its catalog: over the lot view, under the UI
    "modes/build",      # build mode: over the build tools and buy mode's design tool
    "ui",
    "modes/hood",       # the neighborhood mode: its view, camera, UI and bins over the world
    "app/lot",
    "app",
]

SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path, folders):
    """The index and folder of the longest table folder that holds the path, or None."""
    best = None
    for folder, index in folders.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[1]):
                best = (index, folder)
    return best


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    folders = {folder: i for i, folder in enumerate(LAYERS)}
    failures = []
    checked = 0
    for top in sorted({f.split("/")[0] for f in folders}):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                own = layer_of(path, folders)
                if own is None:
                    continue
                checked += 1
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = layer_of(match.group(1), folders)
                        if target is None or target[1] == own[1] or target[0] < own[0]:
                            continue
                        failures.append(f"{path}:{number}: {match.group(1)} ({own[1]} includes {target[1]})")
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} includes go up the layers", file=sys.stderr)
        return 1
    if checked == 0:
        print(f"no sources found under {root}", file=sys.stderr)
        return 1
    print(f"layers: {checked} files, no include goes up")
    return 0


if __name__ == "__main__":
    sys.exit(main())
