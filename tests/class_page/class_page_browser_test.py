#!/usr/bin/env python3
"""The class page in a real browser: headless Chromium, driven through chromedriver, against the
program (pelmora-class-page-driver) reading two meter-sim meters, with the page shared on the
loopback. Checks that
  - a wrong or missing code gets a plain 404;
  - the page's values equal the main window's within one update;
  - bad, oversized, unfinished and seventy simultaneous requests leave the program reading its
    meters and the page getting its updates;
  - a run's results appear on the page when it ends;
  - a kept run's CSV downloads byte for byte as the program saved it;
  - the page says 「再接続中…」 while sharing is off and comes back by itself when it is on again.
With --pictures DIR the page, phone-sized (390 x 844), is saved there after the run as
class-page-phone.png, and the window 「クラスに表示」 as class-page-window.png (the guides' pictures).

  class_page_browser_test.py METER_SIM DRIVER CHROMIUM CHROMEDRIVER [--pictures DIR]
"""
import json
import os
import queue
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

FAILURES = []


def check(condition, what):
    print(("ok: " if condition else "FAIL: ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def wait_for(predicate, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


class Driver:
    """The program, one command line at a time."""

    def __init__(self, path, save_dir, env, log):
        self.process = subprocess.Popen([path, save_dir], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=log, env=env,
                                        text=True, encoding="utf-8")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, word, seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            try:
                line = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                raise RuntimeError(f"the program did not say '{word}' in {seconds} s")
            if line is None:
                raise RuntimeError(f"the program ended before saying '{word}'")
            if line.startswith("message "):
                print("  program: " + line, flush=True)
                continue
            if line.split(" ", 1)[0] == word:
                return line[len(word) + 1:]
            raise RuntimeError(f"expected '{word}', the program said: {line}")

    def ask(self, command, word, seconds=60):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        return self.expect(word, seconds)

    def values(self):
        return json.loads(self.ask("values", "values"))

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()


FIELDS = ["name1", "value1", "unit1", "name2", "value2", "unit2", "power", "energy"]
PAGE_TEXTS = "var r = {}; for (const id of arguments[0]) r[id] = document.getElementById(id).textContent; return r;"


def page_values(browser):
    return browser.execute_script(PAGE_TEXTS, FIELDS)


def matches_main_window(browser, driver, seconds, lag_allowed=0.5):
    """Whether, within `seconds`, the page shows what the main window shows at that moment, no
    later than `lag_allowed` after the main window first showed it: one update (at most five a
    second) and the browser's own round trips."""
    last = {}
    first_seen = {}

    def same():
        window = driver.values()
        now = time.monotonic()
        key = json.dumps(window, sort_keys=True)
        first_seen.setdefault(key, now)
        page = page_values(browser)
        last.update(window=window, page=page, lag=round(now - first_seen[key], 3))
        return all(window[f] == page[f] for f in FIELDS) and window["value1"] != ""
    ok = wait_for(same, seconds, step=0.02)
    if not ok or last["lag"] > lag_allowed:
        print("  last seen: " + json.dumps(last, ensure_ascii=False), flush=True)
        return False
    return True


def http_status(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


def hostile_clients(port):
    """Bad and oversized requests, requests that never finish, seventy connections at once."""
    sockets = []
    for i in range(70):
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(b"GET /" if i % 2 else b"GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ")
        sockets.append(s)
    extra = []
    for request in (b"GARBAGE\x00\xff\r\n\r\n",
                    b"GET /" + b"A" * 5000 + b" HTTP/1.1\r\n\r\n",
                    b"GET / HTTP/1.1\r\nHost: x\r\nCookie: " + b"c" * 20000 + b"\r\n\r\n",
                    b"POST /x/ HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" + b"z" * 1000):
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=5)
            s.sendall(request)
            extra.append(s)
        except OSError:
            pass
    return sockets + extra


def main():
    args = sys.argv[1:]
    pictures = None
    if "--pictures" in args:
        i = args.index("--pictures")
        pictures = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    meter_sim, driver_path, chromium, chromedriver = args

    work = tempfile.mkdtemp(prefix="pelmora-class-page-")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_STATE_HOME=os.path.join(work, "state"),
               PELMORA_PORT_DIR=os.path.join(work, "ports"),
               PELMORA_REGISTRY=os.path.join(work, "registry"))
    save_dir = os.path.join(work, "saved")
    downloads = os.path.join(work, "downloads")
    for d in ("ports", "saved", "downloads"):
        os.makedirs(os.path.join(work, d))
    sim_log = open(os.path.join(work, "meter-sim.log"), "w")
    program_log = open(os.path.join(work, "program.log"), "w")
    sim = subprocess.Popen([meter_sim, "--port-dir", env["PELMORA_PORT_DIR"],
                            "--meter", "1", "--function", "DCV", "--list", "4.5,5.25,6", "--step", "2",
                            "--meter", "2", "--function", "DmA", "--list", "250,300,275", "--step", "3"],
                           stdout=sim_log, stderr=subprocess.STDOUT, env=env)
    driver = None
    browser = None
    try:
        if not wait_for(lambda: all(os.path.exists(os.path.join(env["PELMORA_PORT_DIR"], f"COM{n}"))
                                    for n in (1, 2)), 10):
            raise RuntimeError("meter-sim did not start")
        driver = Driver(driver_path, save_dir, env, program_log)
        address = driver.expect("ready")
        print("page: " + address, flush=True)
        root = address[:address.index("/", len("http://"))]
        port = int(root.rsplit(":", 1)[1])

        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--window-size=390,844", "--lang=ja", "--user-data-dir=" + os.path.join(work, "chromium")):
            options.add_argument(a)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
        browser = webdriver.Chrome(service=Service(chromedriver), options=options)
        browser.set_window_size(390, 844)

        # A wrong or missing code: a plain 404, in the browser too.
        for path in ("/", "/WRONG2/", address[len(root):-2] + "/", "/favicon.ico"):
            status, body = http_status(root + path)
            check(status == 404 and body == b"404 Not Found\n", f"{path} gets a plain 404 ({status})")
        browser.get(root + "/WRONG2/")
        check(browser.find_element("tag name", "body").text.strip() == "404 Not Found",
              "the browser shows only 404 Not Found for a wrong code")

        browser.get(address)
        check(wait_for(lambda: browser.find_element("id", "status").text == "" and
                       page_values(browser)["value1"] != "", 20), "the page connects and shows values")
        check(browser.execute_script("return document.documentElement.lang") == "ja", "the page is Japanese")

        # The page follows the main window within one update, as the values change.
        matched = 0
        for _ in range(6):
            time.sleep(1.3)
            matched += 1 if matches_main_window(browser, driver, 1.5) else 0
        check(matched == 6, f"the page showed the main window's texts each time ({matched} of 6)")

        # Hostile clients: the program keeps reading, the page keeps its updates.
        frames_before = [int(n) for n in driver.ask("frames", "frames").split()]
        energy_before = page_values(browser)["energy"]
        hostile = hostile_clients(port)
        check(wait_for(lambda: page_values(browser)["energy"] != energy_before, 5),
              "the page's energy kept changing among 74 hostile connections")
        frames_during = [int(n) for n in driver.ask("frames", "frames").split()]
        check(all(d > b for d, b in zip(frames_during, frames_before)), "the program kept reading both meters")
        check(matches_main_window(browser, driver, 1.5), "the page still followed the main window")
        for s in hostile:
            s.close()

        # A run: its results on the page when it ends.
        driver.ask("measure 5", "measuring")
        check(wait_for(lambda: browser.find_element("id", "runState").text.startswith("あと"), 5),
              "the page counts the seconds down")
        results = json.loads(driver.ask("wait-finished", "finished", 30))
        shown = wait_for(lambda: browser.find_element("id", "results").is_displayed() and browser.execute_script(
            "return ['resultTime','resultAverage','resultPeak','resultEnergy']"
            ".map(id => document.getElementById(id).textContent)"), 3)
        check(shown == [results["time"], results["average"], results["powerMax"], results["energy"]],
              f"the run's results appeared on the page: {shown} / {results}")
        check("5 秒分" in browser.find_element("id", "graph").get_attribute("aria-label"),
              "the P-t graph holds the run's five seconds")
        if pictures:
            browser.execute_script("window.scrollTo(0, 0)")
            time.sleep(0.3)
            browser.save_screenshot(os.path.join(pictures, "class-page-phone.png"))
            driver.ask("window-shot " + os.path.join(pictures, "class-page-window.png"), "shot")

        # The kept run's CSV: the bytes the program saved.
        saved = driver.ask("save", "saved")
        newest = driver.ask("runs", "runs").split(",")[0]
        link = f'a[href="runs/{newest}.csv"]'
        check(wait_for(lambda: browser.find_elements("css selector", link), 5), "the kept run is in the table")
        browser.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        browser.find_element("css selector", link).click()
        got = wait_for(lambda: [f for f in os.listdir(downloads) if f.endswith(".csv")], 15)
        if check(bool(got), "the CSV downloaded"):
            with open(os.path.join(downloads, got[0]), "rb") as f:
                downloaded = f.read()
            with open(saved, "rb") as f:
                check(downloaded == f.read(), f"the downloaded {got[0]} is byte for byte the saved file")
        status, png = http_status(f"{address}runs/{newest}.png")
        check(status == 200 and png.startswith(b"\x89PNG\r\n\x1a\n"), "the run's picture downloads as PNG")

        # Sharing off and on again: the page waits, then comes back by itself.
        driver.ask("share off", "share")
        check(wait_for(lambda: "再接続中…" in browser.find_element("id", "status").text, 30),
              "the page says 再接続中… while sharing is off")
        again = driver.ask("share on", "share").split(" ", 1)[1]
        check(again == address, "sharing on again keeps the address")
        check(wait_for(lambda: browser.find_element("id", "status").text == "", 30),
              "the page reconnected by itself")
        check(matches_main_window(browser, driver, 2), "the reconnected page follows the main window")
    except Exception as error:  # noqa: BLE001 — any failure is reported with the logs
        check(False, f"{type(error).__name__}: {error}")
    finally:
        if browser:
            browser.quit()
        if driver:
            driver.stop()
        sim.terminate()
        sim.wait(10)
        program_log.close()
        sim_log.close()
        if FAILURES:
            for name in ("program.log", "meter-sim.log"):
                print(f"--- {name}")
                with open(os.path.join(work, name), encoding="utf-8", errors="replace") as f:
                    print(f.read()[-4000:])
        shutil.rmtree(work, ignore_errors=True)
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
