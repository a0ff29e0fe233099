#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: kvt_counters
short_description: Fetches the counter CSV files of a KVT device
description:
  - Downloads the device's counters (C(quorva-cli counters pull --csv)) and places the CSV
    file of each month into C(dest) on the controller, named as the program names them.
  - Changed when a file is new or its content differs; a file whose content is the same is
    left as it is. Reading changes nothing on the device.
  - In check mode the counters are read but nothing is written.
version_added: 1.0.0
author:
  - QUORVA developers
options:
  dest:
    description:
      - Folder on the controller for the CSV files; created when missing.
    type: path
    required: true
extends_documentation_fragment:
  - quorva.kvt.kvt
'''

EXAMPLES = r'''
- name: Collect the counts of every device
  quorva.kvt.kvt_counters:
    host: "{{ ansible_host }}"
    password: "{{ kvt_password }}"
    dest: "counts/{{ inventory_hostname }}"
'''

RETURN = r'''
files:
  description: The CSV files in C(dest) that the device's counters give.
  returned: always
  type: list
  elements: str
changed_files:
  description: Those that were new or different.
  returned: always
  type: list
  elements: str
counters:
  description: The totals as quorva-cli's C(counters pull --json) reports them.
  returned: always
  type: list
  elements: dict
'''

import filecmp
import os
import shutil
import tempfile

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quorva.kvt.plugins.module_utils.kvt import Kvt, common_args


def main():
    module = AnsibleModule(argument_spec=common_args(dest=dict(type='path', required=True)),
                           supports_check_mode=True)
    kvt = Kvt(module)
    dest = module.params['dest']
    work = tempfile.mkdtemp(prefix='kvt_counters.')
    try:
        doc = kvt.run(['counters', 'pull', '--csv', work])[1]
        files, changed = [], []
        for fetched in sorted(doc.get('csv-files', [])):
            target = os.path.join(dest, os.path.basename(fetched))
            files.append(target)
            if os.path.exists(target) and filecmp.cmp(fetched, target, shallow=False):
                continue
            changed.append(target)
            if not module.check_mode:
                if not os.path.isdir(dest):
                    os.makedirs(dest)
                module.atomic_move(fetched, target)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    module.exit_json(changed=bool(changed), files=files, changed_files=changed,
                     counters=doc.get('counters', []))


if __name__ == '__main__':
    main()
