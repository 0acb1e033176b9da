#!/usr/bin/python3
"""Records a search by sorvex27 as it goes, for the time-remaining tests (comet-*.txt here).

    record-comet-timeline.py <sorvex27> <results folder> <timeline file>

The results folder holds the .dta files and sorvex.params of a search. sorvex27 runs there with
comet-ms wrapped so that each piece of Comet's output is stamped as it comes; then the time each
.out file was written is read, and the end of sorvex27. Times are seconds from sorvex27's start;
Comet's output is written in hexadecimal.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

WRAPPER = r'''#!/usr/bin/python3
import os, subprocess, sys, time
real, args, log = os.environ['RECORD_COMET'], sys.argv[1:], os.environ['RECORD_LOG']
if not args or args[0] == '-p':
    os.execv(real, [real] + args)
p = subprocess.Popen(['stdbuf', '-o0', real] + args, stdout=subprocess.PIPE,
                     stderr=subprocess.STDOUT)
with open(log, 'a') as f:
    f.write('comet %.6f\n' % time.time())
    while True:
        b = os.read(p.stdout.fileno(), 4096)
        if not b:
            break
        f.write('out %.6f %s\n' % (time.time(), b.hex()))
        f.flush()
        os.write(1, b)
    rc = p.wait()
    f.write('ended %.6f\n' % time.time())
sys.exit(rc)
'''


def main():
    program, folder, timeline = sys.argv[1:4]
    real = shutil.which('comet-ms')
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, 'bin'))
        wrapper = os.path.join(work, 'bin', 'comet-ms')
        with open(wrapper, 'w') as f:
            f.write(WRAPPER)
        os.chmod(wrapper, 0o755)
        log = os.path.join(work, 'log')
        for out in glob.glob(os.path.join(folder, '*.out')):
            os.remove(out)
        env = dict(os.environ, RECORD_COMET=real, RECORD_LOG=log,
                   ZAR_COMET_WORK_DIR=os.path.join(work, 'comet'),
                   PATH=os.path.join(work, 'bin') + ':' + os.environ['PATH'])
        start = time.time()
        subprocess.run([program], cwd=folder, env=env, stdout=subprocess.DEVNULL, check=True)
        end = time.time()
        load = os.getloadavg()[0]
        params = glob.glob(os.path.join(work, 'comet', '*', 'comet.params'))[0]
        batch = re.search(r'(?m)^spectrum_batch_size = (\d+)', open(params).read()).group(1)
        dtas = sorted(os.path.basename(d) for d in glob.glob(os.path.join(folder, '*.dta')))
        with open(timeline, 'w') as w:
            w.write('# A search by sorvex27 as it went: Comet\'s output stamped as it came '
                    '(seconds from the start of\n# sorvex27, the bytes in hexadecimal), when '
                    'Comet ended, when each .out file was written, and\n# the end of sorvex27.\n')
            w.write('files %d\nbatch %s\nload %.1f\n' % (len(dtas), batch, load))
            for line in open(log):
                kind, at, *rest = line.split()
                w.write(' '.join([kind, '%.3f' % (float(at) - start)] + rest) + '\n')
            for i, dta in enumerate(dtas):
                out = os.path.join(folder, dta[:-4] + '.out')
                w.write('outfile %.3f %d\n' % (os.stat(out).st_mtime - start, i + 1))
            w.write('end %.3f\n' % (end - start))


main()
