#!/usr/bin/python
# -*- coding: utf-8 -*-

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r'''
---
module: kvt_facts
short_description: Gathers facts from a KVT device
description:
  - Reads the firmware version, the network, time server, streaming and monitoring settings,
    the device time and the temperature of a KVT device through quorva-cli and returns them
    as facts under C(kvt).
  - Changes nothing on the device.
version_added: 1.0.0
author:
  - QUORVA developers
extends_documentation_fragment:
  - quorva.kvt.kvt
'''

EXAMPLES = r'''
- name: Read what the device holds
  quorva.kvt.kvt_facts:
    host: "{{ ansible_host }}"
    password: "{{ kvt_password }}"

- name: Show the firmware release
  ansible.builtin.debug:
    msg: "{{ kvt.firmware.release }}"
'''

RETURN = r'''
ansible_facts:
  description: The facts, under C(kvt).
  returned: always
  type: complex
  contains:
    kvt:
      description:
        - C(firmware) (release, created, programmed), C(network), C(ntp), C(stream) and
          C(monitor) with the keys of quorva-cli's show commands, C(time) (synced, time)
          and C(temperature_c).
      type: dict
      sample:
        firmware: {release: 3.1.7, created: 13.07.2016, programmed: null}
        ntp: {interval-h: 12, server1: 0.pool.ntp.org, dst: false}
        temperature_c: 40
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.quorva.kvt.plugins.module_utils.kvt import Kvt, common_args


def main():
    module = AnsibleModule(argument_spec=common_args(), supports_check_mode=True)
    kvt = Kvt(module)
    facts = {}
    for name, words in (('firmware', ['firmware', 'version']), ('network', ['net', 'show']),
                        ('ntp', ['ntp', 'show']), ('stream', ['stream', 'show']),
                        ('monitor', ['monitor', 'show']), ('time', ['device', 'time'])):
        facts[name] = kvt.run(words)[1]
    facts['temperature_c'] = kvt.run(['device', 'temperature'])[1].get('temperature-c')
    module.exit_json(changed=False, ansible_facts=dict(kvt=facts))


if __name__ == '__main__':
    main()
