#!/usr/bin/env python3
"""Runs a command on an X server of its own: an Xvfb that takes a free display itself.

  own_display.py [--xvfb PATH] [--screen WxHxD] [--server-arg ARG]... -- COMMAND...

The server runs with -displayfd (it binds the first free display, so servers started at
the same moment never share one), -noreset and -nolisten tcp, plus each --server-arg.
The command gets DISPLAY, and VELMORA_XSERVER_LOG naming the server's log. When the
command fails (any status but 0 and 77, the tests' "skipped"), the server's log is
printed after it. The exit status is the command's; 1 when the server cannot start.
"""

import argparse
import os
import subprocess
import sys

from xsession import Failure, XServer, log


def main():
    parser = argparse.ArgumentParser(usage=__doc__.splitlines()[2].strip())
    parser.add_argument("--xvfb", default="Xvfb", help="the Xvfb executable")
    parser.add_argument("--screen", default="1024x768x24", help="the one screen, WxHxD")
    parser.add_argument("--server-arg", action="append", default=[],
                        help="one more argument for Xvfb (repeat for more)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    try:
        server = XServer(args.screen, args.server_arg, xvfb=args.xvfb)
    except (Failure, OSError) as failure:
        log(f"FAILED: no X server: {failure}")
        return 1
    try:
        env = dict(os.environ, DISPLAY=server.display, VELMORA_XSERVER_LOG=server.log_path)
        status = subprocess.call(command, env=env)
        if status not in (0, 77):
            log(f"-- the command ended with status {status}; the log of its X server "
                f"({server.display}):")
            log(server.log_text().rstrip() or "(empty)")
            log("-- end of the X server's log")
        return status
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
