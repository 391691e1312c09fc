"""What a running process has cost so far, read from /proc: its CPU time and
its wake-ups (the times it went to sleep of its own accord), summed over all
of its threads. Python 3 standard library only; Linux.

    before = process_cost.sample(pid)
    ...
    spent = process_cost.sample(pid) - before
    spent.share(seconds), spent.wakeups / seconds

    spent, seconds = process_cost.watch(pid, 10)   # the next 10 s
    print(f"idle for {seconds:.1f} s: {spent.told(seconds)}")
"""

import os
import time
from dataclasses import dataclass


@dataclass(frozen=True)
class Cost:
    cpu_ns: int
    wakeups: int

    def __sub__(self, other):
        return Cost(self.cpu_ns - other.cpu_ns, self.wakeups - other.wakeups)

    def share(self, seconds):
        """The CPU time as a per cent of one core over `seconds`."""
        return 100 * self.cpu_ns / 1e9 / seconds

    def told(self, seconds):
        """The CPU time and wake-ups over `seconds`, as the measurements print
        them."""
        return (f"CPU {self.cpu_ns / 1e6:.1f} ms = {self.share(seconds):.3f}% of one core; "
                f"{self.wakeups / seconds:.1f} wake-ups a second")


def sample(pid):
    """The process's cost so far. A thread that ends between the listing and
    the reading is left out."""
    cpu = woke = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu += int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                woke += next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches:"))
        except FileNotFoundError:
            continue
    return Cost(cpu, woke)


def watch(pid, seconds):
    """What the process costs over the next `seconds`: its cost, and the
    seconds that really went by."""
    before, start = sample(pid), time.monotonic()
    time.sleep(seconds)
    return sample(pid) - before, time.monotonic() - start
