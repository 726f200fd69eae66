QUOREL Passpunktdatei für Drehstreckung
3	4	1	1	
17.5	30.5	17.5	30.5	
1017.5	30.5	517.5	30.5	
17.5	1030.5	17.5000000000008	530.5	
