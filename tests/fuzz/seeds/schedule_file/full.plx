Version=4.0
835000001 2082758399 D 1 /bin/true /tmp p0 dNotes
