#!/usr/bin/env python3
"""The layer check on small trees: an include that goes up fails with its file, line and
both layers; one that goes down, or stays in its folder, passes."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_includes_downwards_and_within_a_folder_pass(self):
        code, _ = run({
            "vm/vm.h": '#include "vm/records/route.h"\n#include "res/qfs.h"\n',
            "vm/routing/route_follow.cpp": '#include "vm/routing/routing.h"\n#include "vm/vm.h"\n',
            "app/main.cpp": '#include "lot/sim/lot_simulation.h"\n',
        })
        self.assertEqual(code, 0)

    def test_an_include_going_up_names_the_file_the_line_and_both_layers(self):
        cases = [
            ("vm/tick.cpp", "app/app.h", "vm includes app"),
            ("vm/tick.cpp", "lot/sim/lot_simulation.h", "vm includes lot/sim"),
            ("vm/records/route.h", "vm/routing/routing.h", "vm/records includes vm/routing"),
            ("vm/primitives/snap.cpp", "vm/routing/routing.h", "vm/primitives includes vm/routing"),
            ("render/renderer.cpp", "vm/vm.h", "render includes vm"),
            ("media/image.cpp", "media/audio/sound_system.h", "media includes media/audio"),
        ]
        for source, target, layers in cases:
            with self.subTest(source=source, target=target):
                code, out = run({source: '// first\n#include <vector>\n#include "%s"\n' % target})
                self.assertEqual(code, 1)
                self.assertIn("%s:3: %s (%s)" % (source, target, layers), out)


if __name__ == "__main__":
    unittest.main()
