import gc
import threading
import time

import pytest

from tavin.nlp.ner.numeral_finder.common.singleton import singleton, singleton_lock


def make_counted(fail_first=0, delay=0.0):
    """A class that counts its constructions and can fail the first ones."""

    class Counted:
        built = 0
        attempts = 0

        def __init__(self):
            type(self).attempts += 1
            if delay:
                time.sleep(delay)
            if type(self).attempts <= fail_first:
                raise RuntimeError("construction failed")
            type(self).built += 1

    return Counted


def test_accessor_builds_once_and_returns_same_object():
    cls = make_counted()
    accessor = singleton(cls)
    assert accessor() is accessor()
    assert cls.built == 1
    assert type(accessor()) is cls
    assert accessor.__name__ == "lock_func"
    assert not isinstance(accessor, type)


def test_many_threads_on_a_fresh_accessor_build_once():
    cls = make_counted(delay=0.02)
    accessor = singleton(cls)
    results = []
    threads = [threading.Thread(target=lambda: results.append(accessor())) for _ in range(16)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len({id(r) for r in results}) == 1 and len(results) == 16
    assert cls.built == 1


def test_every_call_takes_the_lock_also_once_built():
    cls = make_counted()
    accessor = singleton(cls)
    first = accessor()
    # the accessor's lock sits on the wrapper it runs, which the accessor refers to
    wapper = next(r for r in gc.get_referents(accessor) if getattr(r, "__name__", None) == "wapper")
    events = []

    class Watched:
        def acquire(self):
            events.append("acquire")
            return True

        def release(self):
            events.append("release")

    wapper.__lock__ = Watched()
    assert accessor() is first and accessor() is first
    assert events == ["acquire", "release"] * 2
    held = threading.Lock()
    wapper.__lock__ = held
    held.acquire()
    got = []
    t = threading.Thread(target=lambda: got.append(accessor()))
    t.start()
    t.join(0.05)
    assert got == []  # waits for the lock although the instance exists
    held.release()
    t.join()
    assert got == [first]


def test_failed_construction_leaves_accessor_empty():
    cls = make_counted(fail_first=1)
    accessor = singleton(cls)
    with pytest.raises(RuntimeError):
        accessor()
    second = accessor()
    assert accessor() is second and cls.attempts == 2


@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"x": 1})])
def test_accessor_takes_no_arguments(args, kwargs):
    cls = make_counted()
    accessor = singleton(cls)
    with pytest.raises(TypeError):
        accessor(*args, **kwargs)
    assert cls.attempts == 0
    first = accessor()
    with pytest.raises(TypeError):
        accessor(*args, **kwargs)
    assert accessor() is first and cls.built == 1
    accessor()  # the lock was released after the error


def test_two_decorations_are_independent():
    cls = make_counted()
    a, b = singleton(cls), singleton(cls)
    assert a() is not b() and cls.built == 2


def test_lock_wrapper_passes_arguments_and_result():
    def f(x, y=2, *rest, **named):
        return (x, y, rest, named)

    wrapper = singleton_lock(f)
    assert wrapper(1, 3, 4, z=5) == (1, 3, (4,), {"z": 5})
    assert wrapper.__name__ == "lock_func" and wrapper.__doc__ is None
    assert type(f.__lock__) is type(threading.Lock())


def test_lock_is_read_at_call_time_and_serializes_calls():
    active, overlap = [0], [False]

    def work():
        active[0] += 1
        overlap[0] |= active[0] > 1
        time.sleep(0.005)
        active[0] -= 1

    first = singleton_lock(work)
    old_lock = work.__lock__
    second = singleton_lock(work)  # replaces __lock__; both wrappers use the new one
    assert work.__lock__ is not old_lock
    work.__lock__.acquire()
    finished = threading.Event()
    t = threading.Thread(target=lambda: (first(), finished.set()))
    t.start()
    assert not finished.wait(0.05)  # blocked on the newer lock
    work.__lock__.release()
    t.join()
    threads = [threading.Thread(target=w) for w in (first, second) * 4]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    assert not overlap[0]


def test_errors_pass_through_and_release_the_lock():
    def boom():
        raise ValueError("no")

    wrapper = singleton_lock(boom)
    for _ in range(2):
        with pytest.raises(ValueError, match="no"):
            wrapper()
    assert boom.__lock__.acquire(blocking=False)


def test_object_without_attributes_is_refused():
    with pytest.raises(AttributeError):
        singleton_lock(len)
    with pytest.raises(AttributeError):
        singleton_lock(3)


def test_decorator_syntax_binds_the_accessor():
    @singleton
    class Config:
        pass

    assert Config() is Config() and Config.__name__ == "lock_func"
