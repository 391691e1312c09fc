"""The measurements that scripts/measure.py runs by name, a module each:
NAME, SUMMARY, TARGETS (what it needs built), add_arguments(parser) and
run(args, build)."""
