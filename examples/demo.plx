Version=4.0
1704067200 2145916800 M 7 touch /tmp/schedule-demo-minute /tmp p0 dDemo: touch /tmp/schedule-demo-minute, every minute
1704067200 2145916800 F 7 touch /tmp/schedule-demo-quarter /tmp p0 dDemo: touch /tmp/schedule-demo-quarter, every 15 minutes
1704110400 2145916800 D 7 true /tmp p0 dDemo: run true (does nothing), daily at noon UTC
