"""The batch calls and the long calls under what a careless or hostile caller
does: a list changed while its batch runs, daemon threads still inside a call
when the interpreter exits, Ctrl-C, an address space too small for the
results or for the threads asked for.

Each case runs in a Python process of its own, so that a crash or an abort
is the failure of its test, not the end of the run.
"""
import os
import subprocess
import sys
import textwrap

import pytest

# What every script starts from: the finders, and texts whose results hold
# strings of each width CPython stores (Latin-1, UCS-2, and UCS-4 in 𠀋).
PRELUDE = textwrap.dedent(
    """
    import datetime, os, resource, signal, sys, threading, time
    from tavin.nlp.ner import MomentFinder, NumeralFinder, QuantityCanonizer, QuantityFinder
    from tavin.nlp.ner import engine as e
    from tavin.nlp.ner import entities, entities_many
    from tavin.nlp.ner.moment_finder import moment_finder as mf

    REFERENCE = datetime.datetime(2020, 1, 15, 9, 0)
    TEXTS = ["全长约3.5公里，时速100公里", "我明天下午三点到五点在北京开会", "花了五百元，𠀋重3千克",
             "第３名，十二岁，百分之五", "长5米\\x00宽3米", "2016年以前，三天后", ""]
    q, c, n, m = QuantityFinder(), QuantityCanonizer(), NumeralFinder(), MomentFinder()
    CALLS = {
        "QuantityFinder": (q.recognize, q.recognize_many),
        "QuantityCanonizer": (c.normalize, c.normalize_many),
        "NumeralFinder": (n.recognize, n.recognize_many),
        "MomentFinder": (lambda t: m.recognize(t, reference=REFERENCE),
                         lambda ts, threads=None: m.recognize_many(ts, threads, reference=REFERENCE)),
        "entities": (lambda t: entities(t, reference=REFERENCE),
                     lambda ts, threads=None: entities_many(ts, reference=REFERENCE, threads=threads)),
    }

    FIELDS = ("word", "text", "kind", "offset", "length", "type_", "normalized", "unit", "normalized_value", "normalized_unit",
              "resolution", "value", "dur_start", "dur_end")

    def fields(found):
        return [[tuple(repr(getattr(r, f, None)) for f in FIELDS) for r in one] for one in found]

    def threads_alive():
        return len(os.listdir("/proc/self/task"))
    """
)


def run(script, timeout=300, env=None):
    """Runs PRELUDE + script in a fresh interpreter; returns (exit code, stdout, stderr)."""
    done = subprocess.run([sys.executable, "-c", PRELUDE + textwrap.dedent(script)],
                          capture_output=True, text=True, timeout=timeout,
                          env=None if env is None else {**os.environ, **env})
    return done.returncode, done.stdout, done.stderr


def assert_clean(script, timeout=300, env=None):
    code, out, err = run(script, timeout, env)
    assert code == 0, f"exit {code}: {out[-2000:]}{err[-3000:]}"
    return out


BATCHES = ["QuantityFinder", "QuantityCanonizer", "NumeralFinder", "MomentFinder", "entities"]


# --- a list changed while its batch runs -------------------------------------------------

@pytest.mark.parametrize("replaced", ["recognize", "module function"])
def test_a_moment_batch_reads_the_list_as_it_was_called_with(replaced):
    # Going one text at a time, each call empties the caller's list and fills
    # it with other strings (a new item array): the batch must go on over the
    # texts it was called with, not through a pointer into the freed array.
    assert_clean(
        f"""
        texts = TEXTS * 20
        called_with = list(texts)
        expected = [m.recognize(t, reference=REFERENCE) for t in called_with]

        def churn():
            texts[:] = [str(i) * 3 for i in range(50)]
            texts.clear()
            junk = [[str(i)] for i in range(1000)]  # reuses the freed memory

        if {replaced!r} == "recognize":
            class Churning(type(m)):
                def recognize(self, text, *, reference=None):
                    churn()
                    return m.recognize(text, reference=reference)
            finder = object.__new__(Churning)
            finder.culture = m.culture
        else:
            engine_function = mf.recognize_datetime
            def recognize_datetime(text, culture, options=0, reference=None):
                churn()
                return engine_function(text, culture, options, reference)
            mf.recognize_datetime = recognize_datetime
            finder = m
        got = finder.recognize_many(texts, reference=REFERENCE)
        assert fields(got) == fields(expected), "results of other texts"
        """
    )


def test_a_list_changed_by_another_thread_during_batches():
    # The engine runs without the GIL: another thread is free to rebuild the
    # list meanwhile, on every path of every batch call.
    assert_clean(
        """
        texts = TEXTS * 50
        stop = threading.Event()

        def churn():
            while not stop.is_set():
                texts[:] = TEXTS * 50
                texts[:] = []
                texts[:] = TEXTS * 60

        class Slow(type(m)):  # the one-by-one path of MomentFinder
            pass
        slow = object.__new__(Slow)
        slow.culture = m.culture
        Slow._get_results = lambda self, results: type(m)._get_results(self, results)

        t = threading.Thread(target=churn)
        t.start()
        try:
            for _ in range(20):
                for single, many in CALLS.values():
                    for found in many(texts, 3):
                        assert isinstance(found, list)
                for found in slow.recognize_many(texts, reference=REFERENCE):
                    assert isinstance(found, list)
        finally:
            stop.set()
            t.join()
        """
    )


# --- strings of every width -------------------------------------------------------------

@pytest.mark.parametrize("threads", [1, 4])
def test_batches_return_strings_of_every_width_as_the_single_calls(threads):
    # A worker lays out UCS-2 and UCS-4 strings at odd addresses inside its
    # buffers; they must come out whole (and, under UBSan, without a report).
    assert_clean(
        f"""
        texts = TEXTS * 40 + ["𠀋" * 3 + "5米", "５米𠀋", "é5米"]
        for name, (single, many) in CALLS.items():
            assert fields(many(texts, {threads})) == fields([single(t) for t in texts]), name
        """
    )


# --- daemon threads at exit -------------------------------------------------------------

EXITING = {
    "QuantityFinder.recognize_many": "q.recognize_many(LONG, 4)",
    "QuantityCanonizer.normalize_many": "c.normalize_many(LONG, 4)",
    "NumeralFinder.recognize_many": "n.recognize_many(LONG, 4)",
    "MomentFinder.recognize_many": "m.recognize_many(LONG, 4, reference=REFERENCE)",
    "QuantityFinder.recognize": "q.recognize(''.join(LONG))",
    "NumeralFinder.recognize": "n.recognize(''.join(LONG))",
    "MomentFinder.recognize": "m.recognize(''.join(LONG), reference=REFERENCE)",
    "DateTimeModel.parse": "e.DateTimeRecognizer(e.Culture.Chinese).get_datetime_model().parse(''.join(LONG))",
    "entities_many": "entities_many(LONG, reference=REFERENCE, threads=4)",
    "entities": "entities(''.join(LONG), reference=REFERENCE)",
}


@pytest.mark.parametrize("call", list(EXITING))
def test_exit_with_daemon_threads_inside_a_call_is_quiet(call):
    # Daemon threads are in calls that let the GIL go when the main thread
    # returns: finalisation ends them, and the process exits with status 0.
    code, out, err = run(
        f"""
        LONG = TEXTS * 300
        started = threading.Barrier(5)

        def loop():
            started.wait()
            while True:
                {EXITING[call]}

        for _ in range(4):
            threading.Thread(target=loop, daemon=True).start()
        started.wait()
        time.sleep(0.3)
        print("exiting")
        """
    )
    assert (code, out.strip()) == (0, "exiting"), err[-3000:]
    assert "terminate" not in err and "Fatal" not in err, err[-3000:]


# --- Ctrl-C -----------------------------------------------------------------------------

@pytest.mark.parametrize("name", BATCHES)
def test_ctrl_c_stops_a_long_batch(name):
    # A batch of some minutes' work; SIGINT half a second in. KeyboardInterrupt
    # comes well before the batch could end, the pool's threads are gone, and
    # the finder gives the same results afterwards. Repeating it does not
    # make the process grow: what the stopped batch made is freed.
    out = assert_clean(
        f"""
        single, many = CALLS[{name!r}]
        small = TEXTS * 10
        expected = fields([single(t) for t in small])
        long_text = "，".join(TEXTS * 100)
        start = time.monotonic()
        single(long_text)
        # Some minutes of work on one thread, a minute on four: long texts,
        # so that reading the list itself takes no time.
        big = [long_text] * int(240 / (time.monotonic() - start))
        base = threads_alive()

        def interrupted(threads):
            timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
            timer.start()
            begin = time.monotonic()
            try:
                many(big, threads)
            except KeyboardInterrupt:
                seen = time.monotonic() - begin
            else:
                raise AssertionError("the batch ran to its end")
            timer.join()
            assert seen < 5, f"KeyboardInterrupt after {{seen:.1f}} s"
            assert threads_alive() == base, "pool threads left running"
            assert fields(many(small, threads)) == expected

        def rss_mb():
            with open("/proc/self/statm") as f:
                return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20

        for threads in (1, 4):
            interrupted(threads)
        after_first = rss_mb()
        for _ in range(3):
            interrupted(4)
        grown = rss_mb() - after_first
        assert grown < 64, f"grew {{grown:.0f}} MB over three stopped batches"
        print("ok")
        """,
        timeout=600,
    )
    assert out.strip() == "ok"


# --- out of memory ----------------------------------------------------------------------

OUT_OF_MEMORY = {
    "DateTimeModel.parse": "e.DateTimeRecognizer(e.Culture.Chinese).get_datetime_model().parse(HUGE)",
    "NumberModel.parse": "e.NumberRecognizer(e.Culture.Chinese).get_number_model().parse(HUGE)",
    "MomentFinder.recognize": "m.recognize(HUGE, reference=REFERENCE)",
    "NumeralFinder.recognize": "n.recognize(HUGE)",
    "QuantityFinder.recognize": "q.recognize(HUGE)",
    "QuantityCanonizer.normalize": "c.normalize(HUGE)",
    "MomentFinder.recognize_many": "m.recognize_many([HUGE], reference=REFERENCE)",
    "NumeralFinder.recognize_many": "n.recognize_many([HUGE])",
    "QuantityFinder.recognize_many": "q.recognize_many([HUGE])",
    "QuantityCanonizer.normalize_many": "c.normalize_many([HUGE])",
}


# A sanitizer's runtime (the ThreadSanitizer run preloads one, the
# UndefinedBehaviorSanitizer run sets its options) needs address space, and
# thread-local memory in each new thread, that a capped process lacks.
needs_plain_memory = pytest.mark.skipif("LD_PRELOAD" in os.environ or "UBSAN_OPTIONS" in os.environ,
                                        reason="a sanitizer's runtime needs more memory than the cap leaves")

# Each thread's own malloc arena reserves 64 MiB of address space up front: one
# arena keeps the cap for the stacks and the texts.
ONE_ARENA = {"MALLOC_ARENA_MAX": "1"}


def limit_address_space(mb_more):
    """Script lines that cap the address space at what the process maps now
    plus `mb_more` MiB."""
    return f"""
        with open("/proc/self/statm") as f:
            mapped = int(f.read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
        resource.setrlimit(resource.RLIMIT_AS, (mapped + {mb_more} * 2**20, resource.RLIM_INFINITY))
    """


@needs_plain_memory
@pytest.mark.parametrize("call", list(OUT_OF_MEMORY))
def test_out_of_memory_in_the_engine_is_memory_error(call):
    # A text of 48 MB as Latin-1 needs four times that as code points: more
    # than the address space left.
    assert_clean(
        f"""
        HUGE = "5" * 48_000_000
        for name in ("DateTimeRecognizer", "NumberRecognizer"):
            getattr(e, name)(e.Culture.Chinese)  # models made before the limit
        """
        + limit_address_space(96)
        + f"""
        try:
            {OUT_OF_MEMORY[call]}
        except MemoryError:
            pass
        else:
            raise AssertionError("no MemoryError")
        """,
        timeout=120,
        env=ONE_ARENA,
    )


# --- threads that cannot start ----------------------------------------------------------

@needs_plain_memory
@pytest.mark.parametrize("name", BATCHES)
def test_a_pool_short_of_threads_runs_on_those_it_got(name):
    # With the address space capped, only a few of the 64 (and of the 1,024
    # that 10**9 asks for) thread stacks can be mapped: the batch runs on the
    # threads it got and gives the serial results, or raises MemoryError; it
    # neither hangs (the timeout) nor ends the process.
    code, out, err = run(
        f"""
        single, many = CALLS[{name!r}]
        texts = TEXTS * 3000  # worth every thread asked for
        expected = fields([single(t) for t in texts])
        """
        + limit_address_space(200)
        + """
        outcomes = []
        for threads in (64, 10**9):
            try:
                outcomes.append(fields(many(texts, threads)) == expected)
            except MemoryError:
                outcomes.append("MemoryError")
        print(outcomes)
        """,
        timeout=240,
        env=ONE_ARENA,
    )
    if code != 0 and "cannot allocate memory for thread-local data" in err:
        # glibc's own abort: a thread that did start found no memory left for
        # its thread-local block, which the loader allocates on first use and
        # cannot fail gracefully. Whether the cap leaves that much after the
        # stacks depends on timing; it is not this pool's fault.
        pytest.skip("glibc could not allocate a started thread's TLS block under the cap")
    assert code == 0, f"exit {code}: {out[-2000:]}{err[-3000:]}"
    assert "False" not in out, out
