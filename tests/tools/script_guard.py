#!/usr/bin/python3
"""The watcher of a test script (tests/scripts/lib.sh `guard_script`): what
the script starts ends with it, however it ends. Its exit trap ends them when
it exits or is stopped by a signal it can catch; SIGKILL (a test run killed,
a time limit) runs no trap, and its X server, back office and program would
stay, re-parented to init, with its folder.

usage: script_guard.py SCRIPT_PID MARK PATH...

Every process the script starts inherits the environment value MARK (lib.sh
exports it, unique to the run), and their own children with it, whoever
their parent is by then. Once SCRIPT_PID has ended, every process carrying
MARK is killed and each PATH (the script's folder, its files beside it)
removed. The line "ready" on its output says the
watch is on; the output is closed then. The watcher leaves the script's
session and keeps none of its descriptors, so that neither a kill of the
script's process group nor a wait for its output ends it first or waits on
it.
"""
import os
import select
import shutil
import signal
import sys
import time


def marked(mark):
    """The processes but this one whose environment carries `mark`."""
    found = []
    wanted = b"TARVO_SCRIPT_GUARD=" + mark.encode()
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % name, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    found.append(int(name))
        except OSError:
            pass
    return found


def main():
    script, mark, paths = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    os.setsid()
    os.closerange(3, 65536)
    try:
        watch = os.pidfd_open(script)
    except OSError:
        watch = None  # already gone
    try:
        print("ready", flush=True)
    except OSError:
        pass
    null = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(null, fd)
    if watch is not None:
        select.select([watch], [], [])
    # A process killed here may have started another meanwhile: again until
    # none is left (a few rounds at most).
    for _ in range(50):
        left = marked(mark)
        if not left:
            break
        for pid in left:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        time.sleep(0.05)
    for path in paths:
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path, ignore_errors=True)
        elif os.path.lexists(path):
            os.remove(path)


if __name__ == "__main__":
    main()
