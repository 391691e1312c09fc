"""The generator with its standard input piped, in tmux, the two pauses
answered by keys: an ordinary run of six piped answers, and one whose pipe
gives two answers and then /dev/zero (a line that never ends), which ends
the piped answers once past its bound. The whole run's peak resident size
and CPU time, from /usr/bin/time: the program is the pane's, not ours."""

import os
import tempfile

from tmux_harness import Tmux

NAME = "pipe-memory"
SUMMARY = "the generator's peak memory and CPU with two answers and then /dev/zero piped in, beside six answers"
TARGETS = ["zelkgen2"]


def add_arguments(parser):
    pass


def piped_run(generator, source):
    with tempfile.TemporaryDirectory(prefix="measure-pipe-") as d, Tmux(80, 25, timeout=30) as t:
        out = os.path.join(d, "time")
        t.start(f"{source} | /usr/bin/time -f '%M %U %S' -o {out} {generator}", cwd=d)
        t.wait_for_text("Press Any Key....")
        t.send_keys("Space")
        t.wait_for_text("I wanna Be zELKy")
        t.send_keys("Space")
        t.wait_exit()
        with open(out) as f:
            peak, user, system = f.read().split()[-3:]
        return int(peak), float(user) + float(system)


def run(args, build):
    ordinary = piped_run(build.zelkgen2, "printf 'Nyx\\nAda\\nANSi\\nBoard\\n555\\nme\\n'")
    zero = piped_run(build.zelkgen2, "(printf 'Nyx\\nAda\\n'; cat /dev/zero)")
    print(f"six piped answers:           peak {ordinary[0]} kB, CPU {ordinary[1]:.2f} s for the whole run")
    print(f"two answers, then /dev/zero: peak {zero[0]} kB, CPU {zero[1]:.2f} s for the whole run")
